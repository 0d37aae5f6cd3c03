/*
 * Finds the uuencode blocks in a text body and writes each one out as a part. The search loop and
 * the decoder passed to WritePart share one BodyLines and one chunk, so decoding starts just after
 * the begin line and the search resumes just after the end line. scan.step, set by whichever loop
 * read last, tells the caller how the text ended.
 */
#include "mail/Uudecode.h"

#include "codec/UudecodeDecoder.h"
#include "mail/HeaderValue.h"
#include "mail/OutputBuffer.h"
#include "mail/PartName.h"
#include "mail/WritePart.h"
#include "text/TextUtil.h"

namespace mervola {

namespace {

bool IsEndLine(const BodyChunk& chunk) {
    return chunk.complete && TrimBlanks(chunk.bytes) == "end";
}

}  // namespace

std::optional<std::string> UuBeginName(std::string_view line) {
    // The length is tested before line[5] is read, so a bare "begin" gives nothing.
    if (!line.starts_with("begin") || line.size() < 6 || !IsBlank(line[5])) return std::nullopt;
    std::size_t i = 5;
    while (i < line.size() && IsBlank(line[i])) ++i;
    const std::size_t mode = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '7') ++i;
    // One to four octal digits and then a blank: "begin 644 a.txt" passes with three, "begin 10644
    // a.txt" has five and is refused.
    if (i == mode || i - mode > 4 || i == line.size() || !IsBlank(line[i])) return std::nullopt;
    const std::string_view name = TrimBlanks(line.substr(i));
    if (name.empty()) return std::nullopt;
    return std::string(name);
}

TextScan ScanUuencode(ScanContext& ctx, const std::string& prefix, const std::string& name_given) {
    BodyLines lines(ctx);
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
        // Built before the body is read, while ctx.line_no still gives the begin line.
        part.head = prefix + "(" + Pad7(ctx.line_no) + ")->";
        NamePart(part, name_given.empty() ? ReplaceForbidden(*name) : name_given, {});
        const ReportCode code = WritePart(ctx, std::move(part), [&](PartFile& file) {
            OutputBuffer w(file);
            UuState uu;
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
                DecodeUu(uu, chunk.bytes, chunk.first, w);
                if (chunk.last) DecodeUuLineEnd(uu, w);
            }
        });
        if (code > code::kImportant) {
            scan.failed = code;
            return scan;
        }
        // The text ended inside the block, so another Next would read beyond its end.
        if (scan.step != BodyLines::Step::Data) return scan;
    }
}

}  // namespace mervola
