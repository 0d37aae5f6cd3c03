#include "mail/ExtractPart.h"

#include <optional>
#include <string_view>

#include "run/Report.h"
#include "text/TextUtil.h"
#include "form/f_main.h"
#include "mail/DecodeBody.h"
#include "mail/HeaderValue.h"
#include "mail/OutputName.h"
#include "mail/ScanMailFile.h"
#include "names/EncodedWord.h"
#include "platform/ByteWriter.h"
#include "platform/Failure.h"

namespace mervola {

namespace {

struct PartHeaders {
    std::string type;
    OutputName output;
    std::string encoding;
};

// The type after "content-type:" at p: blanks trimmed, ending before the first
// ";" that follows its first character.
std::string CutType(std::string_view line, std::size_t p) {
    std::string_view value = TrimBlanks(line.substr(p + kContentType.size()));
    const std::size_t semi = value.find(';', 1);
    if (semi != std::string_view::npos) value = TrimBlanks(value.substr(0, semi));
    return std::string(value);
}

// The value after "name=" at p: quoted up to the next double quote (an
// unclosed quote runs to the end of the line), else up to the first ";" after
// its first character. Nothing is trimmed.
std::string CutName(std::string_view line, std::size_t p) {
    const std::size_t s = p + kName.size();
    if (s >= line.size()) return {};
    if (line[s] == '"') {
        const std::size_t close = line.find('"', s + 1);
        return std::string(line.substr(s + 1, close == std::string_view::npos
                                                   ? std::string_view::npos
                                                   : close - s - 1));
    }
    const std::size_t semi = line.find(';', s + 1);
    return std::string(line.substr(s, semi == std::string_view::npos ? semi : semi - s));
}

// The extension is the text from the last "." on, unless that "." is the first character.
void SplitExtension(std::string raw, OutputName& out) {
    const std::size_t dot = raw.rfind('.');
    if (dot != std::string::npos && dot >= 1) {
        out.extension = raw.substr(dot);
        raw.resize(dot);
    } else {
        out.extension.clear();
    }
    out.name = std::move(raw);
}

// The header loop. Returns the part's code when the part ends in its headers,
// nothing when a base64 body follows (cur_line then holds the empty line).
std::optional<ReportCode> ReadPartHeaders(FMain& f, PartHeaders& h) {
    RunState& st = f.st;
    for (;;) {
        if (f.mail.AtEnd()) {
            st.report_msg += "not found content-type end cr/lf!";
            return code::kHeaderUnterminated;
        }
        ReadMailLine(f);
        const std::string& line = st.cur_line;
        if (line.empty()) break;

        if (h.type.empty()) {
            const std::size_t p = FindNoCase(line, kContentType);
            if (p != std::string::npos) h.type = CutType(line, p);
        }
        if (h.output.name.empty()) {
            const std::size_t p = FindNoCase(line, kName);
            if (p != std::string::npos) {
                const std::string decoded =
                    DecodeBWord(DecodeQWord(CutName(line, p)), st.b64_table);
                SplitExtension(decoded, h.output);
            }
        }
        if (const std::size_t p = FindNoCase(line, kTransferEncoding); p != std::string::npos)
            h.encoding = ValueAfterKeyword(line, p, kTransferEncoding.size());
        if (const std::size_t p = FindNoCase(line, kBoundary); p != std::string::npos) {
            std::string value = CutBoundaryValue(line, p);
            if (++st.depth > 3) {
                st.report_msg += "over new boundary!";
                return code::kBoundaryOverflow;
            }
            st.boundaries[st.depth] = std::move(value);
            st.report_msg += "found new boundary!";
            return code::kPartBoundary;
        }
    }

    if (EqualsNoCase(h.encoding, "base64")) {
        if (h.output.name.empty()) MakeUntitled(st, h.type, h.output);
        return std::nullopt;
    }
    if (h.output.name.empty()) st.report_msg += "not found name info!";
    if (h.encoding.empty()) {
        st.report_msg += "not found encoding info!";
        return code::kNoEncoding;
    }
    st.report_msg += "not base64(" + h.encoding + ")!";
    return code::kNotBase64;
}

void ShowProgress(FMain& f) {
    const RunState& st = f.st;
    f.ui.SetCaption(Ctl::status_l, "抽出中(" + std::to_string(st.mail_count) + "->" +
                                       std::to_string(st.extract_count) + ")");
    f.ui.Repaint(Ctl::status_l);
    f.ui.SetProgressValue(static_cast<float>(st.mail_count));
    f.ui.Repaint(Ctl::ProgressBar1);
}

}  // namespace

std::string ExtensionForType(const std::string& type) {
    const std::string lower = AsciiLower(type);
    if (lower == "image/jpeg") return ".jpg";
    if (lower == "image/gif") return ".gif";
    if (lower == "video/mpeg") return ".mpg";
    return {};
}

std::string BareFileName(const std::string& name) {
    const std::size_t cut = name.find_last_of("\\/:*?\"<>|");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

ReportCode ExtractPart(FMain& f) {
    RunState& st = f.st;
    std::optional<ByteWriter> out;
    try {
        PartHeaders h;
        if (const std::optional<ReportCode> ended = ReadPartHeaders(f, h)) return *ended;

        OutputName& n = h.output;
        n.name = BareFileName(n.name);
        const bool mt = f.ui.Selected(Ctl::mt_o);
        if (!ChooseCounter(st, mt, n)) {
            st.report_msg += "same file name 255 over!";
            return code::kNameExhausted;
        }
        out.emplace();
        CreateOutputFile(f, mt, h.type, n, *out);
        st.report_msg += "[" + n.name + n.extension + "]->";
        ++st.extract_count;
        ShowProgress(f);
        return DecodeBody(f, *out);
    } catch (const Failure& e) {
        st.report_msg += "(不明エラー)*" + std::to_string(e.Number());
        if (out) out->CloseQuietly();
        return code::kUnexpected;
    }
}

}  // namespace mervola
