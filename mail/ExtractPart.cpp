/*
 * Handles one part of a multipart by the strict rules: ExtractPart reads the headers through
 * ReadPartHeaders, and only a base64 body goes on to WritePart and DecodeBody. A part that ends in
 * its headers returns a code, with the reason appended to ctx.report_msg. A nested boundary is
 * left in ctx.boundaries at the new ctx.depth.
 */
#include "mail/ExtractPart.h"

#include <optional>
#include <string_view>

#include "mail/DecodeBody.h"
#include "mail/HeaderValue.h"
#include "mail/ScanMailFile.h"
#include "mail/WritePart.h"
#include "mail/PartName.h"
#include "platform/Failure.h"
#include "text/TextUtil.h"

namespace mervola {

namespace {

struct PartHeaders {
    std::string type;
    PartName name;  // decoded, with its extension
    std::string encoding;
};

// The header loop. Returns the part's code when the part ends in its headers,
// nothing when a base64 body follows (cur_line then holds the empty line).
std::optional<ReportCode> ReadPartHeaders(ScanContext& ctx, PartHeaders& h) {
    ScanContext& st = ctx;
    PartNameReader names;
    for (;;) {
        if (ctx.mail.AtEnd()) {
            st.report_msg += "not found content-type end cr/lf!";
            return code::kHeaderUnterminated;
        }
        ReadMailLine(ctx);
        const std::string& line = st.cur_line;
        if (line.empty()) break;

        if (h.type.empty()) {
            const std::size_t p = FindNoCase(line, kContentType);
            if (p != std::string::npos) h.type = CutType(line, p);
        }
        names.Line(line);
        if (const std::size_t p = FindNoCase(line, kTransferEncoding); p != std::string::npos)
            h.encoding = ValueAfterKeyword(line, p, kTransferEncoding.size());
        // A boundary ends the loop at once: header lines after it stay unread, and h.name is not
        // filled in.
        if (const std::size_t p = FindNoCase(line, kBoundary); p != std::string::npos) {
            std::string value = CutBoundaryValue(line, p);
            // Going from depth 2 to 3 stores the boundary; going from 3 to 4 returns before the
            // array is touched.
            if (++st.depth > 3) {
                st.report_msg += "over new boundary!";
                return code::kBoundaryOverflow;
            }
            st.boundaries[st.depth] = std::move(value);
            st.report_msg += "found new boundary!";
            return code::kPartBoundary;
        }
    }

    h.name = names.Finish();
    if (EqualsNoCase(h.encoding, "base64")) return std::nullopt;
    // The texts add up: a nameless 7bit part yields "not found name info!not base64(7bit)!" with
    // kNotBase64. A nameless base64 part has already returned without any such text.
    if (!h.name.named) st.report_msg += "not found name info!";
    if (h.encoding.empty()) {
        st.report_msg += "not found encoding info!";
        return code::kNoEncoding;
    }
    st.report_msg += "not base64(" + h.encoding + ")!";
    return code::kNotBase64;
}

}  // namespace

// Compares the whole type, so parameters must be cut off beforehand; a type not listed gives an
// empty string.
std::string ExtensionForType(const std::string& type) {
    const std::string lower = AsciiLower(type);
    if (lower == "image/jpeg") return ".jpg";
    if (lower == "image/gif") return ".gif";
    if (lower == "video/mpeg") return ".mpg";
    return {};
}

std::string BareFileName(const std::string& name) {
    // Keeps what follows the last path separator or character Windows forbids in file names:
    // "C:\docs\a.txt" gives "a.txt", and a name ending in one gives an empty string.
    const std::size_t cut = name.find_last_of("\\/:*?\"<>|");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

PartEnd ExtractPart(ScanContext& ctx) {
    PartResult part;
    try {
        PartHeaders h;
        if (const std::optional<ReportCode> ended = ReadPartHeaders(ctx, h)) return {*ended};
        NamePart(part, h.name.text, std::move(h.type));
    } catch (const Failure& e) {
        // A read failure in the part's headers.
        ctx.report_msg += "(不明エラー)*" + std::to_string(e.Number());
        return {code::kUnexpected};
    }
    part.head = ctx.report_msg;
    // Runs outside the try above, so a Failure that leaves WritePart reaches the caller instead of
    // becoming kUnexpected.
    const ReportCode code = WritePart(ctx, std::move(part), [&](PartFile& file) {
        const BodyEnd end = DecodeBody(ctx, file);
        return BodyEnding{end.code, end.text};
    });
    return {code, true};
}

}  // namespace mervola
