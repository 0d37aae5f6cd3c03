#include "mail/DecodeBodyExtended.h"

#include <algorithm>

#include "codec/Base64Blocks.h"
#include "codec/Base64Decoder.h"
#include "mail/BodyLines.h"
#include "mail/OutputBuffer.h"

namespace mervola {

std::string SkippedNote(std::size_t skipped) {
    return skipped == 0 ? std::string() : "(skipped " + std::to_string(skipped) + " chr)";
}

BodyEnding DecodeBase64Extended(ScanContext& ctx, PartFile& out, const std::string& boundary) {
    BodyLines lines(ctx, boundary);
    OutputBuffer w(out);
    Base64State group;
    std::size_t skipped = 0;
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
        std::string_view bytes = chunk.bytes;
        for (;;) {
            // Room for the whole chunk where it fits, else for what fits.
            const std::size_t size =
                std::min(OutputBuffer::kSize, bytes.size() / 4 * 3 + 3 + kBase64BlockSlack);
            auto* room = reinterpret_cast<unsigned char*>(w.Room(size));
            const Base64Step step =
                DecodeBase64(group, bytes, room, size - kBase64BlockSlack, Base64Other::Skip);
            w.Filled(step.written);
            skipped += step.skipped;
            bytes.remove_prefix(step.used);
            if (step.stop == Base64Step::Stop::Pad) {
                w.Close();
                return {code::kOkPadOrEmpty, "ok!" + SkippedNote(skipped)};
            }
            if (step.stop != Base64Step::Stop::Room) break;
        }
    }
}

}  // namespace mervola
