#include "mail/DecodeBodyExtended.h"

#include <algorithm>
#include <cstdint>

#include "codec/B64Table.h"
#include "codec/Base64Blocks.h"
#include "mail/BodyLines.h"
#include "mail/OutputBuffer.h"
#include "text/Cp932Bytes.h"

namespace mervola {

std::string SkippedNote(std::size_t skipped) {
    return skipped == 0 ? std::string() : "(skipped " + std::to_string(skipped) + " chr)";
}

BodyEnding DecodeBase64Extended(ScanContext& ctx, PartFile& out, const std::string& boundary) {
    BodyLines lines(ctx, boundary);
    OutputBuffer w(out);
    std::uint8_t g[4] = {};
    int pos = 0;
    std::size_t skipped = 0;
    bool trail = false;  // the next byte is the second of a double-byte character
    BodyChunk chunk;
    for (;;) {
        switch (lines.Next(chunk)) {
            case BodyLines::Step::Delimiter:
                w.Close();
                return {code::kOkBoundary, "ok!" + SkippedNote(skipped)};
            case BodyLines::Step::End:
                w.Close();
                if (boundary.empty()) return {code::kOkPadOrEmpty, "ok!" + SkippedNote(skipped)};
                return {code::kBodyUnterminated,
                        "not found base64 data end mark!" + SkippedNote(skipped)};
            case BodyLines::Step::Data:
                break;
        }
        if (chunk.first) trail = false;
        const auto* bytes = reinterpret_cast<const unsigned char*>(chunk.bytes.data());
        const std::size_t size = chunk.bytes.size();
        for (std::size_t i = 0; i < size;) {
            if (pos == 0 && !trail && size - i >= 4) {
                // Whole groups of data characters, many at a time; the
                // character that stops them is taken below.
                constexpr std::size_t kMaxGroups = (OutputBuffer::kSize - kBase64BlockSlack) / 3;
                const std::size_t groups = std::min((size - i) / 4, kMaxGroups);
                auto* room = reinterpret_cast<unsigned char*>(w.Room(3 * groups + kBase64BlockSlack));
                const VectorRun run = DecodeBase64Run(bytes + i, groups, size - i, room);
                w.Filled(3 * run.groups);
                i += 4 * run.groups;
                if (run.groups > 0) continue;
            }
            const unsigned char c = bytes[i++];
            if (trail) {
                trail = false;
                continue;
            }
            const std::uint8_t v = kB64Table[c];
            if (v == kB64Pad) {
                w.Close();
                return {code::kOkPadOrEmpty, "ok!" + SkippedNote(skipped)};
            }
            if (v > kB64Pad) {
                ++skipped;
                trail = cp932::IsLeadByte(c);
                continue;
            }
            g[pos] = v;
            switch (pos) {
                case 0:
                    break;
                case 1:
                    w.Put(static_cast<char>(g[0] << 2 | g[1] >> 4));
                    break;
                case 2:
                    w.Put(static_cast<char>((g[1] & 15) << 4 | g[2] >> 2));
                    break;
                default:
                    w.Put(static_cast<char>((g[2] & 3) << 6 | g[3]));
                    break;
            }
            pos = (pos + 1) & 3;
        }
        // What is decoded reaches the file before the mail is read on.
        w.Flush();
    }
}

}  // namespace mervola
