#include "codec/Base64Lines.h"

#include <algorithm>
#include <string_view>

#include "codec/Base64Blocks.h"
#include "codec/Base64Decoder.h"
#include "codec/Base64SameLines.h"

namespace mervola {

Base64LineRun DecodeBase64Lines(const unsigned char* p, std::size_t size, unsigned char* out,
                                std::size_t room) {
    Base64LineRun run;
    std::size_t pos = 0;  // where the next line begins
    // A line taken: the next begins after its line end.
    const auto take = [&](std::size_t start, std::size_t width, std::size_t lines,
                          std::size_t stride) {
        run.last = start + (lines - 1) * stride;
        run.last_size = width;
        run.decoded += lines * (width / 4 * 3);
        run.lines += lines;
        pos = start + lines * stride;
    };
    for (;;) {
        const std::size_t groups = std::min((size - pos) / 4, (room - run.decoded) / 3);
        if (groups == 0) break;
        // Neither CR nor LF is a data character, so the decoder's own test finds each line's end.
        const std::size_t k = DecodeBase64Groups(p + pos, groups, size - pos, out + run.decoded);
        const std::size_t end = pos + 4 * k;
        if (k == 0 || end >= size || (p[end] != '\r' && p[end] != '\n')) {
            run.head_groups = k;
            break;
        }
        // A CR at the end of the bytes is left to the caller, which knows
        // whether a LF follows.
        std::size_t end_size = 1;
        if (p[end] == '\r' && end + 1 < size && p[end + 1] == '\n') end_size = 2;
        take(pos, 4 * k, 1, 4 * k + end_size);
        if (p[end] == '\r' && pos == size) break;
        // Most lines are as long as the one before, with the same line end.
        if (4 * k > kBase64MostSameWidth) continue;
        const std::string_view line_end(reinterpret_cast<const char*>(p + end), end_size);
        const std::size_t most = (room - run.decoded) / (3 * k);
        const std::size_t same = DecodeBase64SameLines(p + pos, size - pos, 4 * k, line_end, most,
                                                       out + run.decoded);
        if (same > 0) take(pos, 4 * k, same, 4 * k + end_size);
    }
    return run;
}

}  // namespace mervola
