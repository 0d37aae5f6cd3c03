#include "run/PercentFormat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mervola {
namespace {

struct PercentCase {
    float value;
    int decimals;
    const char* text;
};

// Exact binary fractions sitting on a half show the rounding: half away from
// zero (6.25 -> 6.3), where printf's round-half-even would give 6.2.
TEST(FormatPercent, RoundsHalfAwayFromZeroOnTheExactValue) {
    const PercentCase cases[] = {
        {0.0625f, 1, "6.3%"},      // 6.25 exactly
        {0.3125f, 1, "31.3%"},     // 31.25 exactly
        {0.1875f, 1, "18.8%"},     // 18.75 exactly
        {0.03125f, 1, "3.1%"},     // 3.125: below the half
        {0.0078125f, 1, "0.8%"},   // 0.78125
        {0.375f, 1, "37.5%"},
        {0.0f, 1, "0.0%"},
        {1.0f, 1, "100.0%"},
        {12.3456f, 1, "1234.6%"},
        {0.125f, 0, "13%"},        // 12.5 exactly
        {0.0625f, 0, "6%"},        // 6.25
        {0.005f, 0, "0%"},         // the float lies just below 0.005
        {0.0f, 0, "0%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatPercent(c.value, c.decimals), c.text) << c.value << " / " << c.decimals;
}

// The thresholds and ratios are floats: 0.6f lies above 0.6, 0.7f below 0.7,
// and both must still read as the round number.
TEST(FormatPercent, ThresholdFloatsReadAsTheirRoundNumbers) {
    EXPECT_EQ(FormatPercent(0.5f, 0), "50%");
    EXPECT_EQ(FormatPercent(0.6f, 0), "60%");
    EXPECT_EQ(FormatPercent(0.7f, 0), "70%");
    EXPECT_EQ(FormatPercent(0.6f, 1), "60.0%");
    EXPECT_EQ(FormatPercent(0.7f, 1), "70.0%");
    // Just below a half of the last digit: a rounding through a double sum
    // (x + 0.5) could tip it over.
    EXPECT_EQ(FormatPercent(std::nextafter(0.0005f, 0.0f), 1), "0.0%");
    EXPECT_EQ(FormatPercent(0.0005f, 1), "0.1%");  // the float lies just above
}

TEST(FormatPercent, LargeRatiosKeepEveryDigit) {
    // 2^30 as a ratio: 107374182400 % exactly.
    EXPECT_EQ(FormatPercent(1073741824.0f, 1), "107374182400.0%");
    EXPECT_EQ(FormatPercent(1073741824.0f, 0), "107374182400%");
}

}  // namespace
}  // namespace mervola
