#include "run/PercentFormat.h"

#include <charconv>
#include <cmath>

namespace mervola {

std::string FormatPercent(float value, int decimals) {
    if (!std::isfinite(value)) return std::isnan(value) ? "NaN%" : (value < 0 ? "-Inf%" : "Inf%");
    // A float carries 24 significant bits and the scale (100 or 1000) 10 more,
    // so this product is exact in a double: the rounding sees the true value.
    const double scale = decimals > 0 ? 1000.0 : 100.0;
    const double scaled = std::fabs(static_cast<double>(value)) * scale;
    double units = std::floor(scaled);
    if (scaled - units >= 0.5) units += 1.0;

    char digits[64];
    const auto end = std::to_chars(digits, digits + sizeof digits, units,
                                   std::chars_format::fixed, 0).ptr;
    std::string text(digits, end);
    if (decimals > 0) {
        if (text.size() < 2) text.insert(0, 1, '0');
        text.insert(text.size() - 1, 1, '.');
    }
    if (std::signbit(value) && units != 0.0) text.insert(0, 1, '-');
    return text + "%";
}

}  // namespace mervola
