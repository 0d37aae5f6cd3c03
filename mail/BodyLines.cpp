#include "mail/BodyLines.h"

#include "mail/DelimiterLine.h"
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

BodyLines::BodyLines(ScanContext& ctx, std::string boundary)
    : ctx_(ctx), boundary_(std::move(boundary)) {}

BodyLines::Step BodyLines::Next(BodyChunk& chunk) {
    if (ctx_.body_line_pending) {
        // The header ran straight into the body: its first line is read already.
        ctx_.body_line_pending = false;
        held_ = ctx_.cur_line;
        chunk.bytes = held_;
        chunk.first = chunk.last = chunk.complete = true;
        chunk.line_end = "\r\n";
        return Step::Data;
    }
    MailReader& mail = ctx_.mail;
    if (!mail.NextLinePiece(piece_)) return Step::End;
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
        chunk.last = !at_end && piece_.last;
        chunk.line_end = chunk.last ? piece_.line_end : std::string_view();
        chunk.complete = at_end || chunk.last;
    } else {
        chunk.bytes = piece_.bytes;
        chunk.last = piece_.last;
        chunk.line_end = piece_.line_end;
        chunk.complete = piece_.first && piece_.last;
    }
    if (chunk.complete && chunk.bytes.starts_with("--")) {
        // The entity parser's open boundaries, any of them; else the one given.
        const std::string text = ChunkText(chunk);
        const bool padding = ctx_.options.padded_delimiters;
        const bool delimiter =
            ctx_.open_boundaries.Empty()
                ? !boundary_.empty() && (IsDelimiterLine(text, boundary_, false, padding) ||
                                         IsDelimiterLine(text, boundary_, true, padding))
                : ctx_.open_boundaries.Match(text, padding).has_value();
        if (delimiter) {
            ctx_.cur_line = text;
            return Step::Delimiter;
        }
    }
    return Step::Data;
}

}  // namespace mervola
