#include "mail/DecodeBody.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "codec/B64Table.h"
#include "codec/Base64Blocks.h"
#include "codec/Base64Decoder.h"
#include "mail/Base64DataLines.h"
#include "platform/Codepage.h"
#include "platform/Failure.h"
#include "text/Cp932Bytes.h"

namespace mervola {

namespace {

enum class LineEnd { Used, Pad, Abnormal, DoubleByte };

constexpr std::size_t kChunk = 3 * 1024;  // decoded bytes handed to out at once

// The common body line: whole groups of data characters only, no group open.
// It holds no "-" and so no delimiter, and it is not empty: it is decoded in
// one go. False, with nothing written, for any other line.
bool DecodeDataLine(std::string_view line, PartFile& out) {
    const std::size_t n = line.size();
    if (n == 0 || n % 4 != 0 || n / 4 * 3 > kChunk) return false;
    unsigned char buf[kChunk + kBase64BlockSlack];  // + what the block decoder writes past
    const auto* p = reinterpret_cast<const unsigned char*>(line.data());
    if (DecodeBase64Groups(p, n / 4, n, buf) != n / 4) return false;
    out.Write(reinterpret_cast<const char*>(buf), n / 4 * 3);
    return true;
}

// Decodes the characters of one body line (its CP932 bytes) into out, up to
// the end of the line or the first character outside the alphabet (a lead
// byte is DoubleByte, failure 6 for the caller). Every byte decoded before an
// ending reaches out first.
LineEnd DecodeLine(std::string_view bytes, Base64State& g, PartFile& out) {
    unsigned char buf[kChunk + kBase64BlockSlack];  // + what the block decoder writes past
    for (;;) {
        const Base64Step step = DecodeBase64(g, bytes, buf, kChunk, Base64Other::Stop);
        if (step.written > 0) out.Write(reinterpret_cast<const char*>(buf), step.written);
        bytes.remove_prefix(step.used);
        switch (step.stop) {
            case Base64Step::Stop::Room:
                continue;
            case Base64Step::Stop::Input:
                return LineEnd::Used;
            case Base64Step::Stop::Pad:
                return LineEnd::Pad;
            case Base64Step::Stop::Other:
                break;
        }
        // A lead byte starts a double-byte character, which has no single-byte code.
        return cp932::IsLeadByte(static_cast<unsigned char>(bytes[0])) ? LineEnd::DoubleByte
                                                                         : LineEnd::Abnormal;
    }
}

// The common body lines, decoded in one pass straight into the file's buffer.
bool TakeDataLines(MailReader& mail, std::int64_t& line_no, PartFile& out) {
    auto* room = reinterpret_cast<unsigned char*>(out.Room(PartFile::kMaxRoom));
    const Base64DataLines taken = TakeBase64DataLines(mail, room, PartFile::kMaxRoom);
    out.Filled(taken.decoded);
    line_no += static_cast<std::int64_t>(taken.lines);
    return taken.lines > 0;
}

// A line of whole data groups is decoded from the reader's bytes without
// being copied into cur_line, which is filled only if that line turns out to
// be the last one read (the end of the file, a failed write). For a cut line
// that is its head: WalkParts, which looks at it after code 1, finds no
// delimiter in a line that long and misses only a "boundary=" past the head.
struct LastLine {
    MailReader& mail;
    std::string& cur_line;
    bool pending = false;
    ~LastLine() {
        if (pending) mail.LineText(cur_line);
    }
};

BodyEnd Finish(PartFile& out, const char* text, ReportCode code) {
    out.Close();
    return {code, text};
}

// The body's ending for how a line's decoding stopped; nothing when it used the line up.
std::optional<BodyEnd> EndingOf(LineEnd end, PartFile& out) {
    switch (end) {
        case LineEnd::Used:
            return std::nullopt;
        case LineEnd::Pad:
            return Finish(out, "ok!", code::kOkPadOrEmpty);
        case LineEnd::Abnormal:
            return Finish(out, "found abnormal chr in base64!", code::kAbnormalChar);
        case LineEnd::DoubleByte:
            break;
    }
    throw Failure(kFailValueRange, "double-byte character in base64");
}

// Whether a text occurs in bytes that come in pieces; only the tail in which
// a match may begin is kept between pieces.
class PieceSearch {
public:
    explicit PieceSearch(std::string needle) : needle_(std::move(needle)) {}

    bool Found() const { return found_; }

    void Feed(std::string_view piece) {
        if (found_) return;
        const std::size_t keep = needle_.size() - 1;
        if (!tail_.empty()) {
            // a match that straddles the seam
            const std::string seam = tail_ + std::string(piece.substr(0, keep));
            found_ = seam.find(needle_) != std::string::npos;
        }
        found_ = found_ || piece.find(needle_) != std::string_view::npos;
        if (found_) return;
        if (piece.size() >= keep) {
            tail_.assign(piece.substr(piece.size() - keep));
        } else {
            tail_.append(piece);
            if (tail_.size() > keep) tail_.erase(0, tail_.size() - keep);
        }
    }

private:
    std::string needle_;
    std::string tail_;
    bool found_ = false;
};

// A line longer than the reader holds whole: its head, then its pieces. The
// delimiter test covers the whole line, in its CP932 bytes. If decoding stops
// in the head, the head is decoded only once the line is known to hold no
// delimiter, as a line held whole would be. A head of data only is decoded
// at once, and so is every piece until decoding stops: if a delimiter follows
// more than a head of data on one line, the bytes before it stay in the file.
std::optional<BodyEnd> DecodeCutLine(MailReader& mail, const std::string& delimiter,
                                     Base64State& g, PartFile& out) {
    PieceSearch search(cp932::FromUtf8(delimiter));
    const std::string_view head = mail.RawLine();
    search.Feed(head);
    const bool stops_in_head = std::any_of(head.begin(), head.end(), [](char c) {
        return kB64Table[static_cast<unsigned char>(c)] >= kB64Pad;
    });
    LineEnd end = LineEnd::Used;
    if (!stops_in_head && !search.Found()) end = DecodeLine(head, g, out);
    std::string_view piece;
    bool ascii = true;
    while (mail.NextPiece(piece, ascii)) {
        search.Feed(piece);
        if (!stops_in_head && end == LineEnd::Used && !search.Found())
            end = DecodeLine(piece, g, out);
    }
    if (search.Found()) return Finish(out, "ok!", code::kOkBoundary);
    if (stops_in_head) end = DecodeLine(head, g, out);
    return EndingOf(end, out);
}

}  // namespace

// Blank lines between a part's headers and its first data line: read on
// over them; true when the next line is data (it is then the current line),
// false when it is not (it is then the walker's next line) or the mail ends.
bool SkipBlankLead(ScanContext& ctx, const std::string& delimiter) {
    MailReader& mail = ctx.mail;
    for (;;) {
        if (mail.AtEnd()) return false;
        mail.NextLineOrHead();
        ++ctx.line_no;
        mail.LineText(ctx.cur_line);
        const std::string& line = ctx.cur_line;
        if (line.empty()) continue;
        const std::uint8_t first = kB64Table[static_cast<unsigned char>(line[0])];
        if (first < kB64Pad && line.find(delimiter) == std::string::npos) return true;
        ctx.line_pending = true;
        return false;
    }
}

BodyEnd DecodeBody(ScanContext& ctx, PartFile& out) {
    const std::string delimiter = "--" + ctx.boundaries[ctx.depth];
    MailReader& mail = ctx.mail;
    Base64State group;
    LastLine last{mail, ctx.cur_line};
    bool first_line = true;
    for (;;) {
        if (mail.AtEnd())
            return Finish(out, "not found base64 data end mark!", code::kBodyUnterminated);
        if (!first_line && group.pos == 0) {
            last.pending = true;  // should a write fail, cur_line is the last line taken
            if (TakeDataLines(mail, ctx.line_no, out)) continue;
        }
        mail.NextLineOrHead();
        ++ctx.line_no;
        last.pending = true;
        if (first_line) {
            first_line = false;
            // An empty first line: the body begins after the blank lines, if data follows.
            if (!mail.LineIsCut() && mail.RawLine().empty()) {
                last.pending = false;
                ctx.cur_line.clear();
                if (!SkipBlankLead(ctx, delimiter)) return Finish(out, "ok!", code::kOkPadOrEmpty);
            }
        }
        if (mail.LineIsCut()) {
            if (const auto end = DecodeCutLine(mail, delimiter, group, out)) return *end;
            continue;
        }
        if (group.pos == 0 && mail.LineIsAscii() && DecodeDataLine(mail.RawLine(), out))
            continue;
        mail.LineText(ctx.cur_line);
        last.pending = false;
        const std::string& line = ctx.cur_line;
        if (line.find(delimiter) != std::string::npos) return Finish(out, "ok!", code::kOkBoundary);
        if (line.empty()) return Finish(out, "ok!", code::kOkPadOrEmpty);
        const std::string_view bytes = mail.LineIsAscii() ? std::string_view(line) : mail.RawLine();
        if (const auto end = EndingOf(DecodeLine(bytes, group, out), out))
            return *end;
    }
}

}  // namespace mervola
