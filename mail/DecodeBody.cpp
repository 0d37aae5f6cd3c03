#include "mail/DecodeBody.h"

#include <cstdint>
#include <string_view>

#include "app/Report.h"
#include "app/f_main.h"
#include "mail/ScanMailFile.h"
#include "platform/ByteWriter.h"
#include "platform/Cp932Bytes.h"
#include "platform/Failure.h"

namespace mervola {

namespace {

// A group of four table values; it carries over line ends.
struct Group {
    std::uint8_t v[4] = {};
    int pos = 0;
};

enum class LineEnd { Used, Pad, Abnormal };

// Decodes the characters of one body line (its CP932 bytes) into out, up to
// the end of the line or the first character outside the alphabet.
LineEnd DecodeLine(std::string_view bytes, const B64Table& table, Group& g, ByteWriter& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    for (;;) {
        // Whole groups at once while no group is open.
        if (g.pos == 0) {
            while (i + 4 <= n) {
                const unsigned a = table[p[i]], b = table[p[i + 1]], c = table[p[i + 2]],
                               d = table[p[i + 3]];
                if ((a | b | c | d) > 63) break;
                out.Put(static_cast<unsigned char>(a << 2 | b >> 4));
                out.Put(static_cast<unsigned char>((b & 15) << 4 | c >> 2));
                out.Put(static_cast<unsigned char>((c & 3) << 6 | d));
                i += 4;
            }
        }
        if (i == n) return LineEnd::Used;
        const unsigned char byte = p[i++];
        // A lead byte starts a double-byte character, which has no single-byte code.
        if (cp932::IsLeadByte(byte)) throw Failure(kFailValueRange, "double-byte character in base64");
        const std::uint8_t v = table[byte];
        if (v == kB64Pad) return LineEnd::Pad;
        if (v > kB64Pad) return LineEnd::Abnormal;
        g.v[g.pos] = v;
        switch (g.pos) {
            case 0:
                g.pos = 1;
                break;
            case 1:
                out.Put(static_cast<unsigned char>(g.v[0] << 2 | g.v[1] >> 4));
                g.pos = 2;
                break;
            case 2:
                out.Put(static_cast<unsigned char>((g.v[1] & 15) << 4 | g.v[2] >> 2));
                g.pos = 3;
                break;
            default:
                out.Put(static_cast<unsigned char>((g.v[2] & 3) << 6 | g.v[3]));
                g.pos = 0;
                break;
        }
    }
}

ReportCode Finish(FMain& f, ByteWriter& out, const char* text, ReportCode code) {
    out.Close();
    f.st.report_msg += text;
    return code;
}

}  // namespace

ReportCode DecodeBody(FMain& f, ByteWriter& out) {
    RunState& st = f.st;
    const std::string delimiter = "--" + st.boundaries[st.depth];
    Group group;
    for (;;) {
        if (f.mail.AtEnd())
            return Finish(f, out, "not found base64 data end mark!", code::kBodyUnterminated);
        ReadMailLine(f);
        const std::string& line = st.cur_line;
        if (line.find(delimiter) != std::string::npos)
            return Finish(f, out, "ok!", code::kOkBoundary);
        if (line.empty()) return Finish(f, out, "ok!", code::kOkPadOrEmpty);
        const std::string_view bytes = f.mail.LineIsAscii() ? std::string_view(line) : f.mail.RawLine();
        switch (DecodeLine(bytes, st.b64_table, group, out)) {
            case LineEnd::Used:
                break;
            case LineEnd::Pad:
                return Finish(f, out, "ok!", code::kOkPadOrEmpty);
            case LineEnd::Abnormal:
                return Finish(f, out, "found abnormal chr in base64!", code::kAbnormalChar);
        }
    }
}

}  // namespace mervola
