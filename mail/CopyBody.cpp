/*
 * Copies or decodes body chunks into out through a buffer, holding each line end back until
 * another line begins. So "abc\r\n" before a delimiter leaves just "abc", while at the mail's end
 * the held line end is written.
 */
#include "mail/CopyBody.h"

#include "codec/QuotedPrintableDecoder.h"
#include "mail/BodyLines.h"
#include "mail/OutputBuffer.h"

namespace mervola {

BodyEnding CopyBody(ScanContext& ctx, PartFile& out, bool quoted_printable, const std::string& label) {
    BodyLines lines(ctx);
    OutputBuffer w(out);
    QpState qp;
    std::string line_end;  // of the line before, written once another line follows
    BodyChunk chunk;
    for (;;) {
        switch (lines.Next(chunk)) {
            case BodyLines::Step::Delimiter:
                w.Close();
                return {code::kOkBoundary, "ok!(" + label + ")"};
            case BodyLines::Step::End:
                // Comes before the held line end, which has to follow whatever the decoder still
                // puts out.
                if (quoted_printable) DecodeQpEnd(qp, w, QpText::Body);
                w.Put(line_end);
                w.Close();
                if (ctx.open_boundaries.Empty()) return {code::kOkPadOrEmpty, "ok!(" + label + ")"};
                return {code::kBodyUnterminated, "not found data end mark!(" + label + ")"};
            case BodyLines::Step::Data:
                break;
        }
        if (chunk.first) {
            w.Put(line_end);
            line_end.clear();
        }
        if (quoted_printable) {
            DecodeQp(qp, chunk.bytes, w, QpText::Body);
            // When DecodeQpLineEnd returns false, line_end stays empty and the next line is joined
            // on directly.
            if (chunk.last && DecodeQpLineEnd(qp, w)) line_end = chunk.line_end;
        } else {
            w.Put(chunk.bytes);
            if (chunk.last) line_end = chunk.line_end;
        }
    }
}

}  // namespace mervola
