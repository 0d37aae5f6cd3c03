#include "mail/EntityParser.h"

#include <string>
#include <utility>

#include "mail/AttachedMessage.h"
#include "mail/BodyLines.h"
#include "mail/CopyBody.h"
#include "mail/DecodeBodyExtended.h"
#include "mail/EntityHeader.h"
#include "mail/Uudecode.h"
#include "mail/WritePart.h"
#include "platform/Failure.h"
#include "text/TextUtil.h"

namespace mervola {

namespace {

// How the reading of an entity stopped.
enum class Stop {
    Delimiter,  // at a delimiter or end mark of an open boundary, now in cur_line
    End,        // at the mail's end
    Failed,     // a code above 30 was reported: nothing more of the mail is read
};

constexpr const char* kHeaderUnended = "not found content-type end cr/lf!";

bool IsKnownEncoding(const std::string& enc) {
    return enc.empty() || enc == "quoted-printable" || enc == "7bit" || enc == "8bit" ||
           enc == "binary";
}

// A part whose whole body is uuencode.
bool IsUuencoded(const std::string& enc) {
    return enc == "x-uuencode" || enc == "uuencode" || enc == "x-uue";
}

// A text that may carry uuencode blocks: no name, a text type or none, an
// encoding that leaves the lines as they are.
bool IsPlainText(const EntityHeader& h) {
    const std::string& enc = h.encoding_key;
    return h.name.text.empty() && !h.attachment &&
           (h.type.empty() || h.type.starts_with("text/")) &&
           (enc.empty() || enc == "7bit" || enc == "8bit" || enc == "binary");
}

class EntityReader {
public:
    EntityReader(ScanContext& ctx, int depth)
        : ctx_(ctx), prefix_(ctx.report_msg), depth_(depth) {}

    Stop Mail() {
        EntityHeader h;
        const HeaderEnd end = ReadEntityHeader(ctx_, h);
        if (end == HeaderEnd::Body && h.IsMultipart()) return Multipart(h, {}, depth_, true);
        if (end == HeaderEnd::Body) {
            const std::int64_t at = ctx_.line_pending ? ctx_.line_no - 1 : ctx_.line_no;
            return Entity(h, prefix_ + "(" + Pad7(at) + ")->", depth_, true);
        }
        NoAttachment(h);
        return Stop::End;
    }

private:
    // The message head of a part whose delimiter is the line last read.
    std::string Head() const { return prefix_ + "(" + Pad7(ctx_.line_no) + ")->"; }

    void NoAttachment(const EntityHeader& h) {
        ctx_.sink.Report(prefix_ + (h.has_type ? "(添付ファイル情報なし)" : "(content-type情報なし)"),
                         code::kNoAttachmentInfo);
    }
    // A part left in the mail, said as the strict rules say it.
    void NotTaken(const EntityHeader& h, const std::string& head) {
        std::string msg = head + (h.name.named ? "" : "not found name info!");
        if (h.encoding.empty()) {
            ctx_.sink.Report(msg + "not found encoding info!", code::kNoEncoding);
        } else {
            ctx_.sink.Report(msg + "not base64(" + h.encoding + ")!", code::kNotBase64);
        }
    }

    // Lines up to the next delimiter of an open boundary, or the mail's end.
    Stop Skip() {
        BodyLines lines(ctx_);
        BodyChunk chunk;
        for (;;) {
            switch (lines.Next(chunk)) {
                case BodyLines::Step::Data:
                    break;
                case BodyLines::Step::Delimiter:
                    return Stop::Delimiter;
                case BodyLines::Step::End:
                    return Stop::End;
            }
        }
    }

    // After a body that ended with c: at its delimiter (1), failed (above
    // 30), else (its pad, its end) the rest of the body is skipped.
    Stop After(ReportCode c) {
        if (c > code::kImportant) return Stop::Failed;
        if (c == code::kOkBoundary) return Stop::Delimiter;
        return Skip();
    }
    Stop After(const TextScan& scan) {
        if (scan.failed != 0) return Stop::Failed;
        return scan.step == BodyLines::Step::Delimiter ? Stop::Delimiter : Stop::End;
    }

    Stop Entity(const EntityHeader& h, const std::string& head, int depth, bool top) {
        if (h.IsMultipart()) return Multipart(h, head, depth, top);
        if (ctx_.options.attached_messages && h.type == "message/rfc822")
            return Message(h, head, depth);
        return Leaf(h, head, top);
    }

    bool TooDeep(const std::string& head, int depth) {
        if (depth < kMaxEntityDepth) return false;
        ctx_.sink.Report(head + "over new boundary!", code::kBoundaryOverflow);
        return true;
    }

    Stop Multipart(const EntityHeader& h, const std::string& head, int depth, bool top) {
        if (!top) {
            if (TooDeep(head, depth)) return Stop::Failed;
            ctx_.sink.Report(head + "found new boundary!", code::kPartBoundary);
        }
        BoundaryStack& open = ctx_.open_boundaries;
        const std::size_t level = open.Size();
        open.Push(h.boundary);
        Stop s = Skip();  // the preamble
        for (;;) {
            if (s != Stop::Delimiter) break;
            const std::optional<DelimiterMatch> m =
                open.Match(ctx_.cur_line, ctx_.options.padded_delimiters);
            // An enclosing multipart's delimiter ends this one too.
            if (!m || m->level < level) break;
            const std::string at = Head();
            if (m->closing) {
                ctx_.sink.Report(at + "end mark", code::kEndMark);
                open.PopTo(level);
                // After the mail's own end mark nothing more is read.
                return level == 0 ? Stop::End : Skip();
            }
            s = Part(at, depth + 1);
        }
        open.PopTo(level);
        return s;
    }

    Stop Part(const std::string& head, int depth) {
        EntityHeader h;
        HeaderEnd end;
        try {
            end = ReadEntityHeader(ctx_, h);
        } catch (const Failure& e) {
            ctx_.sink.Report(head + "(不明エラー)*" + std::to_string(e.Number()), code::kUnexpected);
            return Stop::Failed;
        }
        if (end != HeaderEnd::Body) {
            ctx_.sink.Report(head + kHeaderUnended, code::kHeaderUnterminated);
            return end == HeaderEnd::Delimiter ? Stop::Delimiter : Stop::End;
        }
        return Entity(h, head, depth, false);
    }

    // An attached message: in base64 decoded and read as a mail of its own,
    // else its header and body follow in the part.
    Stop Message(const EntityHeader& h, const std::string& head, int depth) {
        if (TooDeep(head, depth)) return Stop::Failed;
        if (h.encoding_key == "base64")
            return After(TakeAttachedMessage(ctx_, h.name.text, head, depth + 1));
        EntityHeader inner;
        const HeaderEnd end = ReadEntityHeader(ctx_, inner);
        if (end != HeaderEnd::Body) {
            NotTaken(h, head);
            return end == HeaderEnd::Delimiter ? Stop::Delimiter : Stop::End;
        }
        return Entity(inner, head, depth + 1, false);
    }

    // A part written to a file of its own by body(PartFile&) -> BodyEnding.
    template <class Body>
    Stop Attachment(const EntityHeader& h, const std::string& head, Body&& body) {
        PartResult part;
        part.head = head;
        NamePart(part, h.name.text, h.type);
        return After(WritePart(ctx_, std::move(part), std::forward<Body>(body)));
    }

    // A text read for uuencode blocks; name, when given, names them.
    Stop UuencodeText(const EntityHeader& h, bool top, const std::string& name = {}) {
        const TextScan scan = ScanUuencode(ctx_, prefix_, name);
        if (top && scan.blocks == 0) NoAttachment(h);
        return After(scan);
    }

    Stop Leaf(const EntityHeader& h, const std::string& head, bool top) {
        const std::string& enc = h.encoding_key;
        const std::string& name = h.name.text;
        if (enc == "base64")
            return Attachment(h, head, [&](PartFile& file) { return DecodeBase64Extended(ctx_, file); });
        if (ctx_.options.uuencode && IsUuencoded(enc)) return UuencodeText(h, top, name);
        if (ctx_.options.other_encodings && (!name.empty() || h.attachment)) {
            // An encoding not known is taken as binary, and the ending says so.
            const std::string label =
                enc.empty() ? "7bit" : IsKnownEncoding(enc) ? enc : enc + " as binary";
            return Attachment(h, head, [&](PartFile& file) {
                return CopyBody(ctx_, file, enc == "quoted-printable", label);
            });
        }
        if (!top) NotTaken(h, head);
        if (ctx_.options.uuencode && IsPlainText(h)) return UuencodeText(h, top);
        if (top) NoAttachment(h);
        return Skip();
    }

    ScanContext& ctx_;
    const std::string prefix_;
    const int depth_;
};

}  // namespace

void ScanMailEntities(ScanContext& ctx) {
    ctx.open_boundaries = {};
    ctx.line_pending = false;
    ctx.message_room = kAttachedMessagesInMemory;
    EntityReader(ctx, 0).Mail();
}

bool ScanEntities(ScanContext& ctx, int depth) {
    return EntityReader(ctx, depth).Mail() != Stop::Failed;
}

}  // namespace mervola
