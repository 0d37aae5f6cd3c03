#include "mail/Uudecode.h"

#include "mail/HeaderValue.h"
#include "mail/OutputBuffer.h"
#include "mail/WritePart.h"
#include "text/TextUtil.h"

namespace mervola {

namespace {

int UuValue(char c) { return (static_cast<unsigned char>(c) - 0x20) & 0x3F; }

// The lines of one block, decoded a chunk at a time: the first character of
// a line gives its byte count, then four characters make three bytes.
class UuLines {
public:
    explicit UuLines(OutputBuffer& w) : w_(w) {}

    void Chunk(const BodyChunk& chunk) {
        std::size_t i = 0;
        if (chunk.first) {
            LineDone();
            if (chunk.bytes.empty()) return;
            need_ = UuValue(chunk.bytes[0]);
            i = 1;
        }
        for (; i < chunk.bytes.size() && need_ > 0; ++i) {
            g_[pos_++] = static_cast<unsigned char>(UuValue(chunk.bytes[i]));
            if (pos_ == 4) Group();
        }
        if (chunk.last) LineDone();
    }
    // A line cut short (trailing blanks dropped by a mailer): its group ends in zeros.
    void LineDone() {
        if (need_ > 0 && pos_ > 0) {
            while (pos_ < 4) g_[pos_++] = 0;
            Group();
        }
        need_ = 0;
        pos_ = 0;
    }

private:
    void Group() {
        const unsigned char b[3] = {static_cast<unsigned char>(g_[0] << 2 | g_[1] >> 4),
                                    static_cast<unsigned char>(g_[1] << 4 | g_[2] >> 2),
                                    static_cast<unsigned char>(g_[2] << 6 | g_[3])};
        for (int k = 0; k < 3 && need_ > 0; ++k, --need_) w_.Put(static_cast<char>(b[k]));
        pos_ = 0;
    }

    OutputBuffer& w_;
    int need_ = 0;
    int pos_ = 0;
    unsigned char g_[4] = {};
};

bool IsEndLine(const BodyChunk& chunk) {
    return chunk.complete && TrimBlanks(chunk.bytes) == "end";
}

}  // namespace

std::optional<std::string> UuBeginName(std::string_view line) {
    if (!line.starts_with("begin") || line.size() < 6 || !IsBlank(line[5])) return std::nullopt;
    std::size_t i = 5;
    while (i < line.size() && IsBlank(line[i])) ++i;
    const std::size_t mode = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '7') ++i;
    if (i == mode || i - mode > 4 || i == line.size() || !IsBlank(line[i])) return std::nullopt;
    const std::string_view name = TrimBlanks(line.substr(i));
    if (name.empty()) return std::nullopt;
    return std::string(name);
}

TextScan ScanUuencode(ScanContext& ctx, const std::string& boundary, const std::string& prefix,
                      const std::string& name_given) {
    BodyLines lines(ctx, boundary);
    TextScan scan{BodyLines::Step::End};
    BodyChunk chunk;
    for (;;) {
        scan.step = lines.Next(chunk);
        if (scan.step != BodyLines::Step::Data) return scan;
        if (!chunk.complete || !chunk.bytes.starts_with("begin")) continue;
        const std::optional<std::string> name = UuBeginName(ChunkText(chunk));
        if (!name) continue;
        ++scan.blocks;
        PartResult part;
        part.head = prefix + "(" + Pad7(ctx.line_no) + ")->";
        NamePart(part, name_given.empty() ? *name : name_given, {});
        const ReportCode code = WritePart(ctx, std::move(part), [&](PartFile& file) {
            OutputBuffer w(file);
            UuLines uu(w);
            for (;;) {
                scan.step = lines.Next(chunk);
                if (scan.step != BodyLines::Step::Data) {
                    w.Close();
                    return BodyEnding{code::kBodyUnterminated, "not found uuencode end mark!"};
                }
                if (IsEndLine(chunk)) {
                    w.Close();
                    return BodyEnding{code::kOkPadOrEmpty, "ok!(uuencode)"};
                }
                uu.Chunk(chunk);
                w.Flush();
            }
        });
        if (code > code::kImportant) {
            scan.failed = code;
            return scan;
        }
        if (scan.step != BodyLines::Step::Data) return scan;
    }
}

}  // namespace mervola
