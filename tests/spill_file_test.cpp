// An attached message decoded into memory: what is held never takes more
// memory than the bound, whatever the sizes it comes in, and past the bound
// the bytes go on in a file of the output folder, none lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>

#include "mail/SpillFile.h"
#include "tests/support/MemoryOutput.h"

namespace mervola {
namespace {

constexpr std::size_t kBound = 1'000'000;

struct Case {
    std::size_t chunk;  // bytes per write
    std::size_t total;  // bytes written
};

// Below the bound, at it and past it, in chunks a decoder gives and in one piece.
const Case kCases[] = {
    {57, kBound - 1}, {4096, kBound - 1}, {8192, kBound}, {kBound - 1, kBound - 1},
    {3, 1000}, {4096, kBound + 1}, {100'000, 3 * kBound},
};

std::string Pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 23);
    return s;
}

TEST(SpillFile, HeldMemoryStaysWithinTheBoundAndNothingIsLost) {
    for (const Case& c : kCases) {
        SCOPED_TRACE("chunk " + std::to_string(c.chunk) + ", total " + std::to_string(c.total));
        test::MemoryOutput output;
        SpillFile spill(output, kBound);
        const std::string data = Pattern(c.total);
        std::size_t most_held = 0;
        for (std::size_t at = 0; at < c.total; at += c.chunk) {
            spill.Write(data.data() + at, std::min(c.chunk, c.total - at));
            most_held = std::max(most_held, spill.Held().capacity());
        }
        EXPECT_LE(most_held, kBound);
        spill.Close();
        std::unique_ptr<PartFile> file = spill.TakeFile();
        if (c.total <= kBound) {
            EXPECT_EQ(file, nullptr);
            EXPECT_EQ(spill.Held(), data);
        } else {
            ASSERT_NE(file, nullptr);
            EXPECT_EQ(test::MemoryOutput::Bytes(*file), data);
            EXPECT_TRUE(spill.Held().empty());
        }
    }
}

}  // namespace
}  // namespace mervola
