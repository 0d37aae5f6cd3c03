#include "mail/DecodeBody.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "codec/B64Table.h"
#include "codec/Base64Blocks.h"
#include "platform/Codepage.h"
#include "platform/Failure.h"
#include "text/Cp932Bytes.h"

namespace mervola {

namespace {

// A group of four table values; it carries over line ends.
struct Group {
    std::uint8_t v[4] = {};
    int pos = 0;
};

enum class LineEnd { Used, Pad, Abnormal, DoubleByte };

// kB64Table spread over the four places of a group: for a character at place
// k, its value already moved to its bits of the group's three bytes, packed
// first byte lowest; kNotData for every character that is not a data
// character. OR-ing four entries gives a whole group, and one test tells
// whether all four were data: still one lookup per character.
class GroupTables {
public:
    static constexpr std::uint32_t kNotData = 0xFF000000u;

    constexpr explicit GroupTables(const B64Table& table) : at{} {
        for (int c = 0; c < 256; ++c) {
            const std::uint32_t v = table[c];
            if (v > 63) {
                for (auto& place : at) place[c] = kNotData;
                continue;
            }
            at[0][c] = v << 2;                                // byte 0, bits 7-2
            at[1][c] = v >> 4 | (v & 15) << 12;               // byte 0 bits 1-0, byte 1 bits 7-4
            at[2][c] = (v >> 2) << 8 | (v & 3) << 22;         // byte 1 bits 3-0, byte 2 bits 7-6
            at[3][c] = v << 16;                               // byte 2, bits 5-0
        }
    }

    std::uint32_t at[4][256];
};

inline constexpr GroupTables kGroupTables(kB64Table);

constexpr std::size_t kChunk = 3 * 1024;  // decoded bytes handed to out at once

// Writes the three bytes of a packed group (and, on little-endian machines,
// one spare byte after them, which the next write covers).
inline void StoreGroup(unsigned char* w, std::uint32_t x) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(w, &x, 4);
    } else {
        w[0] = static_cast<unsigned char>(x);
        w[1] = static_cast<unsigned char>(x >> 8);
        w[2] = static_cast<unsigned char>(x >> 16);
    }
}

// Decodes up to `groups` whole groups of data characters from q into w;
// stops before the first group that holds any other character. Returns the
// number of groups decoded. May write kBase64BlockSlack bytes past them.
// `readable` bytes from q on may be read (at least 4 * groups).
std::size_t DecodeGroups(const unsigned char* q, std::size_t groups, unsigned char* w,
                         const GroupTables& fast, std::size_t readable) {
    // Vector steps where the processor has them; else two groups per step
    // (independent chains), then the last one.
    const VectorRun run = DecodeBase64Run(q, groups, readable, w);
    std::size_t k = run.groups;
    if (run.ended || k == groups) return k;
    q += 4 * k;
    w += 3 * k;
    for (; k + 2 <= groups; k += 2, q += 8, w += 6) {
        const std::uint32_t x0 =
            fast.at[0][q[0]] | fast.at[1][q[1]] | fast.at[2][q[2]] | fast.at[3][q[3]];
        const std::uint32_t x1 =
            fast.at[0][q[4]] | fast.at[1][q[5]] | fast.at[2][q[6]] | fast.at[3][q[7]];
        if ((x0 | x1) & GroupTables::kNotData) break;
        StoreGroup(w, x0);
        StoreGroup(w + 3, x1);
    }
    for (; k < groups; ++k, q += 4, w += 3) {
        const std::uint32_t x =
            fast.at[0][q[0]] | fast.at[1][q[1]] | fast.at[2][q[2]] | fast.at[3][q[3]];
        if (x & GroupTables::kNotData) break;
        StoreGroup(w, x);
    }
    return k;
}

// The common body line: whole groups of data characters only, no group open.
// It holds no "-" and so no delimiter, and it is not empty: it is decoded in
// one go. False, with nothing written, for any other line.
bool DecodeDataLine(std::string_view line, const GroupTables& fast, PartFile& out) {
    const std::size_t n = line.size();
    if (n == 0 || n % 4 != 0 || n / 4 * 3 > kChunk) return false;
    unsigned char buf[kChunk + kBase64BlockSlack];  // + what the block decoder writes past
    const auto* p = reinterpret_cast<const unsigned char*>(line.data());
    if (DecodeGroups(p, n / 4, buf, fast, n) != n / 4) return false;
    out.Write(reinterpret_cast<const char*>(buf), n / 4 * 3);
    return true;
}

// Decodes the characters of one body line (its CP932 bytes) into out, up to
// the end of the line or the first character outside the alphabet (a lead
// byte is DoubleByte, failure 6 for the caller). Every byte decoded before an
// ending reaches out first.
LineEnd DecodeLine(std::string_view bytes, const B64Table& table, const GroupTables& fast,
                   Group& g, PartFile& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    unsigned char buf[kChunk + kBase64BlockSlack];  // + what the block decoder writes past
    std::size_t m = 0;
    const auto spill = [&] {
        if (m > 0) out.Write(reinterpret_cast<const char*>(buf), m);
        m = 0;
    };
    for (;;) {
        // Whole groups at once while no group is open.
        while (g.pos == 0 && i + 4 <= n) {
            const std::size_t groups = std::min((n - i) / 4, (kChunk - m) / 3);
            if (groups == 0) {
                spill();
                continue;
            }
            const std::size_t k = DecodeGroups(p + i, groups, buf + m, fast, n - i);
            i += 4 * k;
            m += 3 * k;
            if (k < groups) break;  // a character that is not data: one by one below
        }
        if (i == n) {
            spill();
            return LineEnd::Used;
        }
        if (m == kChunk) spill();
        const unsigned char byte = p[i++];
        // A lead byte starts a double-byte character, which has no single-byte code.
        if (cp932::IsLeadByte(byte)) {
            spill();
            return LineEnd::DoubleByte;
        }
        const std::uint8_t v = table[byte];
        if (v >= kB64Pad) {
            spill();
            return v == kB64Pad ? LineEnd::Pad : LineEnd::Abnormal;
        }
        g.v[g.pos] = v;
        switch (g.pos) {
            case 0:
                g.pos = 1;
                break;
            case 1:
                buf[m++] = static_cast<unsigned char>(g.v[0] << 2 | g.v[1] >> 4);
                g.pos = 2;
                break;
            case 2:
                buf[m++] = static_cast<unsigned char>((g.v[1] & 15) << 4 | g.v[2] >> 2);
                g.pos = 3;
                break;
            default:
                buf[m++] = static_cast<unsigned char>((g.v[2] & 3) << 6 | g.v[3]);
                g.pos = 0;
                break;
        }
    }
}

// The common body lines, found and decoded in one pass over the reader's
// block straight into the file's buffer: whole groups of data characters up
// to a CR or LF (neither is a data character, so the decoder's own test finds
// each line's end), as many such lines as the block and the room hold. Such a
// line holds no "-" and so no delimiter, and it is not empty. False, with
// nothing taken and nothing written, when the next line is not one of them;
// it is then read as a line.
bool TakeDataLines(MailReader& mail, std::int64_t& line_no, const GroupTables& fast,
                   PartFile& out) {
    constexpr std::size_t kRoom = PartFile::kMaxRoom - kBase64BlockSlack;
    const std::string_view rest = mail.BlockRest();
    const auto* p = reinterpret_cast<const unsigned char*>(rest.data());
    const std::size_t size = rest.size();
    auto* w = reinterpret_cast<unsigned char*>(out.Room(PartFile::kMaxRoom));
    std::size_t pos = 0;       // where the next line begins
    std::size_t decoded = 0;   // bytes of the whole lines taken so far
    std::size_t lines = 0;
    std::size_t last = 0;      // where the last whole line begins
    std::size_t last_size = 0;
    for (;;) {
        const std::size_t groups = std::min((size - pos) / 4, (kRoom - decoded) / 3);
        if (groups == 0) break;
        const std::size_t k = DecodeGroups(p + pos, groups, w + decoded, fast, size - pos);
        const std::size_t end = pos + 4 * k;
        if (k == 0 || end >= size || (p[end] != '\r' && p[end] != '\n')) break;
        last = pos;
        last_size = 4 * k;
        decoded += 3 * k;
        ++lines;
        // The next line begins after this one's line end; a CR at the end of
        // the block is left to the reader, which knows whether a LF follows.
        pos = end + 1;
        if (p[end] == '\r') {
            if (pos == size) break;
            if (p[pos] == '\n') ++pos;
        }
    }
    out.Filled(decoded);
    if (lines == 0) return false;
    // The block stays as it is: the room holds its lines decoded.
    mail.TakeAsciiLines(last, last_size);
    line_no += static_cast<std::int64_t>(lines);
    return true;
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
                                     const GroupTables& fast, Group& g, PartFile& out) {
    PieceSearch search(cp932::FromUtf8(delimiter));
    const std::string_view head = mail.RawLine();
    search.Feed(head);
    const bool stops_in_head = std::any_of(head.begin(), head.end(), [](char c) {
        return kB64Table[static_cast<unsigned char>(c)] >= kB64Pad;
    });
    LineEnd end = LineEnd::Used;
    if (!stops_in_head && !search.Found()) end = DecodeLine(head, kB64Table, fast, g, out);
    std::string_view piece;
    bool ascii = true;
    while (mail.NextPiece(piece, ascii)) {
        search.Feed(piece);
        if (!stops_in_head && end == LineEnd::Used && !search.Found())
            end = DecodeLine(piece, kB64Table, fast, g, out);
    }
    if (search.Found()) return Finish(out, "ok!", code::kOkBoundary);
    if (stops_in_head) end = DecodeLine(head, kB64Table, fast, g, out);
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
    const GroupTables& fast = kGroupTables;
    MailReader& mail = ctx.mail;
    Group group;
    LastLine last{mail, ctx.cur_line};
    bool first_line = true;
    for (;;) {
        if (mail.AtEnd())
            return Finish(out, "not found base64 data end mark!", code::kBodyUnterminated);
        if (!first_line && group.pos == 0) {
            last.pending = true;  // should a write fail, cur_line is the last line taken
            if (TakeDataLines(mail, ctx.line_no, fast, out)) continue;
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
            if (const auto end = DecodeCutLine(mail, delimiter, fast, group, out)) return *end;
            continue;
        }
        if (group.pos == 0 && mail.LineIsAscii() && DecodeDataLine(mail.RawLine(), fast, out))
            continue;
        mail.LineText(ctx.cur_line);
        last.pending = false;
        const std::string& line = ctx.cur_line;
        if (line.find(delimiter) != std::string::npos) return Finish(out, "ok!", code::kOkBoundary);
        if (line.empty()) return Finish(out, "ok!", code::kOkPadOrEmpty);
        const std::string_view bytes = mail.LineIsAscii() ? std::string_view(line) : mail.RawLine();
        if (const auto end = EndingOf(DecodeLine(bytes, kB64Table, fast, group, out), out))
            return *end;
    }
}

}  // namespace mervola
