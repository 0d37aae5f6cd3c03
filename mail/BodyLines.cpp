/*
 * Turns the reader's line pieces into body chunks and stops at a delimiter of an open boundary. A
 * short line split by a block's end is joined in held_, so that a delimiter is seen whole; other
 * pieces pass through as views. Since chunk.bytes may point into held_, a chunk is good only until
 * the following call of Next.
 */
#include "mail/BodyLines.h"

#include "platform/Codepage.h"

namespace mervola {

namespace {

// Lines shorter than this are gathered whole when they run over a block's
// end; longer ones are neither delimiters nor begin lines.
constexpr std::size_t kWholeLine = 2048;

bool IsAscii(std::string_view bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

std::string ChunkText(const BodyChunk& chunk) {
    return IsAscii(chunk.bytes) ? std::string(chunk.bytes) : cp932::ToUtf8(chunk.bytes);
}

BodyLines::Step BodyLines::Next(BodyChunk& chunk) {
    if (ctx_.line_pending) {
        // The header ran straight into the body: its first line is read already.
        ctx_.line_pending = false;
        held_ = ctx_.cur_line;
        chunk.bytes = held_;
        chunk.first = chunk.last = chunk.complete = true;
        chunk.line_end = "\r\n";
        return Step::Data;
    }
    MailReader& mail = ctx_.mail;
    if (!mail.NextLinePiece(piece_)) return Step::End;
    // Taken now, because the gathering below overwrites piece_ with later pieces of the line.
    chunk.first = piece_.first;
    if (piece_.first) ++ctx_.line_no;
    if (piece_.first && !piece_.last && piece_.bytes.size() < kWholeLine) {
        held_.assign(piece_.bytes);
        bool at_end = false;
        while (held_.size() < kWholeLine) {
            if (!mail.NextLinePiece(piece_)) {
                at_end = true;
                break;
            }
            held_ += piece_.bytes;
            if (piece_.last) break;
        }
        chunk.bytes = held_;
        // After a failed read piece_ tells nothing new, so at_end decides: a final line without a
        // line end is complete but not last.
        chunk.last = !at_end && piece_.last;
        chunk.line_end = chunk.last ? piece_.line_end : std::string_view();
        chunk.complete = at_end || chunk.last;
    } else {
        chunk.bytes = piece_.bytes;
        chunk.last = piece_.last;
        chunk.line_end = piece_.line_end;
        chunk.complete = piece_.first && piece_.last;
    }
    // A line handed out in parts is never complete, so "--" at the start of a part cannot end the
    // body.
    if (chunk.complete && chunk.bytes.starts_with("--")) {
        const std::string text = ChunkText(chunk);
        if (ctx_.open_boundaries.Match(text, ctx_.options.padded_delimiters)) {
            ctx_.cur_line = text;
            return Step::Delimiter;
        }
    }
    return Step::Data;
}

}  // namespace mervola
