/*
 * Takes attachments out of mails and parts that the strict, base64-only rules leave behind. A
 * whole mail enters at ScanMailExtended, which reads its header and then hands a multipart to
 * WalkParts or a single body to TakeBody. A part enters at TakeExtendedPart with its header
 * already read and its strict code chosen. Both paths meet in TakeBody, which picks the decoder
 * from name, disposition and encoding. They share ctx: its reading position means a header must be
 * read before its body, and report_msg carries the message built so far.
 */
#include "mail/ExtendedEntity.h"

#include <string_view>

#include "mail/CopyBody.h"
#include "mail/DecodeBodyExtended.h"
#include "mail/HeaderValue.h"
#include "mail/ScanMailFile.h"
#include "mail/Uudecode.h"
#include "mail/WalkParts.h"
#include "mail/WritePart.h"
#include "mail/PartName.h"
#include "text/TextUtil.h"

namespace mervola {

namespace {

constexpr std::string_view kDisposition = "content-disposition:";



// An empty encoding counts, since 7bit is the default of RFC 2045; an encoding outside this list
// leaves even a named attachment untaken.
bool IsOtherEncoding(const std::string& enc) {
    return enc.empty() || enc == "quoted-printable" || enc == "7bit" || enc == "8bit" ||
           enc == "binary";
}

// A part whose whole body is uuencode.
bool IsUuencoded(const std::string& enc) {
    return enc == "x-uuencode" || enc == "uuencode" || enc == "x-uue";
}

// A body written out as one attachment.
bool Takes(const Entity& e, const std::string& enc) {
    // Base64 is enough by itself; the other encodings also need a name or an attachment
    // disposition, so a nameless 7bit text is refused while the same text named a.txt is taken.
    return enc == "base64" || ((!e.name.empty() || e.attachment) && IsOtherEncoding(enc));
}

// A text that may carry uuencode blocks: no name, a text type or none, an
// encoding that leaves the lines as they are.
bool IsPlainText(const Entity& e, const std::string& enc) {
    const std::string type = AsciiLower(e.type);
    return e.name.empty() && !e.attachment && (type.empty() || type.starts_with("text/")) &&
           (enc.empty() || enc == "7bit" || enc == "8bit" || enc == "binary");
}

}  // namespace

void ReadEntityHeader(ScanContext& ctx, Entity& e) {
    PartNameReader names(true);
    bool bounded = false;
    while (!ctx.mail.AtEnd()) {
        ReadMailLine(ctx);
        const std::string& line = ctx.cur_line;
        if (line.empty()) break;
        if (!e.has_type) {
            if (const std::size_t p = FindNoCase(line, kContentType); p != std::string::npos) {
                e.has_type = true;
                e.type = CutType(line, p, 0);
            }
        }
        names.Line(line, ctx.mail.RawLine());
        if (const std::size_t p = FindNoCase(line, kTransferEncoding); p != std::string::npos)
            e.encoding = ValueAfterKeyword(line, p, kTransferEncoding.size());
        // The last such line decides: a later one without the word sets the flag back to false.
        if (const std::size_t p = FindNoCase(line, kDisposition); p != std::string::npos)
            e.attachment = FindNoCase(line, "attachment", p) != std::string::npos;
        if (!bounded) {
            if (const std::size_t p = FindNoCase(line, kBoundary); p != std::string::npos) {
                // Set even when the value comes out empty, so a later boundary= cannot replace the
                // first.
                bounded = true;
                e.boundary = CutBoundaryValue(line, p);
            }
        }
    }
    // An undecodable name leaves the entity untitled.
    const PartNameReader::Name name = names.Finish();
    if (!name.undecodable) e.name = name.text;
}

std::optional<ReportCode> TakeBody(ScanContext& ctx, const Entity& e, const std::string& head,
                                   const std::string& prefix, const std::string& boundary,
                                   bool& found) {
    const std::string enc = AsciiLower(e.encoding);
    if (Takes(e, enc)) {
        PartResult part;
        part.head = head;
        NamePart(part, e.name, e.type);
        // Set before the writing, so a part that fails still counts and ScanMailExtended does not
        // add its report of a mail without attachments.
        found = true;
        if (enc == "base64")
            return WritePart(ctx, std::move(part), [&](PartFile& file) {
                return DecodeBase64Extended(ctx, file, boundary);
            });
        const std::string label = enc.empty() ? "7bit" : enc;
        return WritePart(ctx, std::move(part), [&](PartFile& file) {
            return CopyBody(ctx, file, boundary, enc == "quoted-printable", label);
        });
    }
    if (IsPlainText(e, enc) || IsUuencoded(enc)) {
        const TextScan scan =
            ScanUuencode(ctx, boundary, prefix, IsUuencoded(enc) ? e.name : std::string());
        found = scan.blocks > 0;
        // A failure code goes out first; otherwise the walker must learn whether cur_line already
        // holds the delimiter or the mail has run out.
        if (scan.failed != 0) return scan.failed;
        return scan.step == BodyLines::Step::Delimiter ? code::kOkBoundary : code::kOkPadOrEmpty;
    }
    return std::nullopt;
}

std::optional<ExtendedPartEnd> TakeExtendedPart(ScanContext& ctx, const Entity& e,
                                                ReportCode strict_code, std::size_t entry) {
    const std::string at_delimiter = ctx.report_msg.substr(0, entry);
    // Cuts the line number off the head to get the prefix for uuencode blocks. Searching from the
    // right keeps parentheses in the mail's name: "a(1).eml(0000012)->" gives "a(1).eml".
    const std::string prefix = at_delimiter.substr(0, at_delimiter.rfind('('));
    const std::string boundary = ctx.boundaries[ctx.depth];
    const std::string enc = AsciiLower(e.encoding);
    bool found = false;

    // A base64 message skips this branch and is written out below as one decoded attachment.
    if (AsciiLower(e.type) == "message/rfc822" && enc != "base64") {
        // An attached message: its own header follows, then its body or parts.
        Entity inner;
        ReadEntityHeader(ctx, inner);
        if (!inner.boundary.empty()) {
            ctx.report_msg = at_delimiter;
            // Depth 3 is the last level accepted; the test comes before the boundary is stored, so
            // a step from 3 to 4 writes nothing into the array.
            if (++ctx.depth > 3) {
                ctx.report_msg += "over new boundary!";
                return ExtendedPartEnd{code::kBoundaryOverflow, false};
            }
            ctx.boundaries[ctx.depth] = inner.boundary;
            ctx.report_msg += "found new boundary!";
            return ExtendedPartEnd{code::kPartBoundary, false};
        }
        const std::string inner_enc = AsciiLower(inner.encoding);
        if (IsPlainText(inner, inner_enc)) {
            ctx.sink.Report(ctx.report_msg, strict_code);
        } else if (Takes(inner, inner_enc)) {
            ctx.report_msg = at_delimiter;
        } else {
            return ExtendedPartEnd{strict_code, false};
        }
        const std::optional<ReportCode> code =
            TakeBody(ctx, inner, at_delimiter, prefix, boundary, found);
        if (!code) return ExtendedPartEnd{strict_code, false};
        return ExtendedPartEnd{*code, true};
    }

    if (IsPlainText(e, enc)) {
        // The part's own message first, then the blocks its text carries.
        ctx.sink.Report(ctx.report_msg, strict_code);
    } else if (Takes(e, enc) || IsUuencoded(enc)) {
        // Drops the strict texts added after the head, such as "not base64(7bit)!", because the
        // part is taken after all.
        ctx.report_msg = at_delimiter;
    } else {
        return std::nullopt;
    }
    // The tests above match those in TakeBody, so it returns a code here. Keep the two in step: by
    // now the strict message has been reported or cut.
    const std::optional<ReportCode> code = TakeBody(ctx, e, at_delimiter, prefix, boundary, found);
    return ExtendedPartEnd{code.value_or(strict_code), true};
}

void ScanMailExtended(ScanContext& ctx) {
    const std::string name = ctx.report_msg;
    ctx.boundaries[ctx.depth].clear();
    Entity e;
    ReadEntityHeader(ctx, e);
    if (!e.boundary.empty()) {
        ctx.boundaries[ctx.depth] = e.boundary;
        WalkParts(ctx);
        return;
    }
    bool found = false;
    // A single body has no delimiter line, so its head carries the line where the header ended.
    const std::string head = name + "(" + Pad7(ctx.line_no) + ")->";
    // The empty boundary lets the body run to the mail's end. The returned code is not needed;
    // found alone decides whether the report below is due.
    TakeBody(ctx, e, head, name, {}, found);
    if (!found)
        ctx.sink.Report(name + (e.has_type ? "(添付ファイル情報なし)" : "(content-type情報なし)"),
                        code::kNoAttachmentInfo);
}

}  // namespace mervola
