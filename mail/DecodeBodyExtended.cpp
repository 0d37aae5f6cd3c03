#include "mail/DecodeBodyExtended.h"

#include <algorithm>

#include "codec/Base64Blocks.h"
#include "codec/Base64Decoder.h"
#include "mail/Base64DataLines.h"
#include "mail/BodyLines.h"
#include "mail/OutputBuffer.h"

namespace mervola {

namespace {

// Less spare room than this in the gathered bytes, and the bulk pass takes a whole room.
constexpr std::size_t kMinBulkRoom = 1024;

}  // namespace

std::string SkippedNote(std::size_t skipped) {
    return skipped == 0 ? std::string() : "(skipped " + std::to_string(skipped) + " chr)";
}

BodyEnding DecodeBase64Extended(ScanContext& ctx, PartFile& out) {
    BodyLines lines(ctx);
    OutputBuffer w(out);
    Base64State group;
    std::size_t skipped = 0;
    BodyChunk chunk;
    bool line_start = true;
    std::size_t head = 0;  // characters the next line begins with, decoded already
    for (;;) {
        // Runs of clean data lines in one pass; the lines around them one by one.
        if (line_start && group.pos == 0 && !ctx.line_pending && !ctx.mail.AtEnd()) {
            const std::size_t size = w.Spare() > kMinBulkRoom ? w.Spare() : OutputBuffer::kSize;
            auto* room = reinterpret_cast<unsigned char*>(w.Room(size));
            const Base64DataLines taken = TakeBase64DataLines(ctx.mail, room, size);
            w.Filled(taken.decoded + 3 * taken.head_groups);
            ctx.line_no += static_cast<std::int64_t>(taken.lines);
            head = 4 * taken.head_groups;
            if (taken.lines > 0 && head == 0) continue;
        }
        switch (lines.Next(chunk)) {
            case BodyLines::Step::Delimiter:
                w.Close();
                return {code::kOkBoundary, "ok!" + SkippedNote(skipped)};
            case BodyLines::Step::End:
                w.Close();
                if (ctx.open_boundaries.Empty()) return {code::kOkPadOrEmpty, "ok!" + SkippedNote(skipped)};
                return {code::kBodyUnterminated,
                        "not found base64 data end mark!" + SkippedNote(skipped)};
            case BodyLines::Step::Data:
                break;
        }
        line_start = chunk.last;
        std::string_view bytes = chunk.bytes;
        // A line's first chunk runs from its start to its end or the block's:
        // the head, whole groups of data characters, is in it.
        bytes.remove_prefix(head);
        head = 0;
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
