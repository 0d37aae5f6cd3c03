// The uuencode step decoder: whatever the chunks a line comes in, the same
// bytes; a line cut short gives what it holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/UudecodeDecoder.h"

namespace mervola {
namespace {

// Where the decoder writes: DecodeUu and DecodeUuLineEnd get by with this one Put, a byte at a
// time.
struct StringOut {
    std::string bytes;
    void Put(char c) { bytes += c; }
};

std::string Feed(const std::vector<std::string>& lines, std::size_t chunk) {
    UuState state;
    StringOut out;
    for (const std::string& line : lines) {
        // For chunk 0 one more than the length takes the line in a single step, and the step is
        // never zero.
        const std::size_t step = chunk == 0 ? line.size() + 1 : chunk;
        // The loop below makes no call for an empty line, so it is passed on here as the start of
        // a line.
        if (line.empty()) DecodeUu(state, line, true, out);
        for (std::size_t at = 0; at < line.size(); at += step)
            DecodeUu(state, std::string_view(line).substr(at, step), at == 0, out);
        // Called after every line: it completes what the count promised. "%0V%T9" announces 5
        // bytes but holds digits for Cat and part of a group, so d and a zero byte follow.
        DecodeUuLineEnd(state, out);
    }
    return out.bytes;
}

struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string bytes;
};

// The first character is the count, its code less 32: # is 3, $ is 4, M is 45. Results with zero
// bytes are built with a length, since a plain literal would end at the first one.
const std::vector<Case> kCases = {
    {"one line", {"#0V%T"}, "Cat"},
    {"the count cuts the last group", {"$0V%T9```"}, "Catd"},
    {"lines one after another", {"#0V%T", "#0V%T"}, "CatCat"},
    {"backquote and blank both zero", {"#`` ", "#   "}, std::string(6, '\0')},
    {"a line cut short ends in zeros", {"%0V%T9"}, std::string("Catd\0", 5)},
    {"a zero count and an empty line give nothing", {"`", "", "!80``"}, "a"},
    {"characters past the count are ignored", {"!80``0V%T"}, "a"},
    {"a long line",
     {"M:&5L;&\\L(&AE;&QO+\"!H96QL;RP@:&5L;&\\L(&AE;&QO+\"!H96QL;RP@:&5L"},
     "hello, hello, hello, hello, hello, hello, hel"},
};

TEST(CodecUudecode, EveryChunkingGivesTheSameBytes) {
    for (const Case& c : kCases) {
        // Chunks of 1 part the count from its data, so the count must be kept between calls.
        for (const std::size_t chunk : {1u, 3u, 7u, 0u}) {
            SCOPED_TRACE(testing::Message() << c.what << ", chunks of " << chunk);
            EXPECT_EQ(Feed(c.lines, chunk), c.bytes);
        }
    }
}

}  // namespace
}  // namespace mervola
