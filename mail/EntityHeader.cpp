#include "mail/EntityHeader.h"

#include <optional>
#include <string_view>

#include "codec/B64Table.h"
#include "mail/HeaderParams.h"
#include "mail/HeaderValue.h"
#include "mail/ScanMailFile.h"
#include "platform/Codepage.h"
#include "platform/Failure.h"
#include "text/TextUtil.h"

namespace mervola {

namespace {

enum class Field { Type, Disposition, Encoding, Other };

// The field a line begins ("Name:" with a name of printable characters and
// no blank before the colon), or nothing for a line that is no field.
std::optional<Field> FieldOf(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
    for (const char c : line.substr(0, colon)) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F) return std::nullopt;
    }
    const std::string name = AsciiLower(line.substr(0, colon));
    if (name == "content-type") return Field::Type;
    if (name == "content-disposition") return Field::Disposition;
    if (name == "content-transfer-encoding") return Field::Encoding;
    return Field::Other;
}

// A line of base64 data: what a header that runs straight into its body
// shows first.
bool IsBase64Line(std::string_view line) {
    if (line.size() < 4) return false;
    for (const char c : line)
        if (kB64Table[static_cast<unsigned char>(c)] > kB64Pad) return false;
    return true;
}

// The unfolded fields being kept, and the strict name reader when the names
// are read the strict way.
class HeaderFields {
public:
    explicit HeaderFields(bool rfc2231) : rfc2231_(rfc2231) {}

    void Line(std::string_view text, std::string_view raw) {
        if (BeginsWithBlank(raw)) {
            if (current_) current_->append(raw);  // RFC 5322 unfolding: the line end goes
        } else {
            const std::optional<Field> f = FieldOf(raw);
            current_ = nullptr;
            if (f && *f != Field::Other) {
                std::optional<std::string>& slot = Slot(*f);
                // The first of each kind counts, as mail clients read it;
                // the encoding's last, as the strict reader takes it.
                if (!slot || *f == Field::Encoding) {
                    slot.emplace(raw.substr(raw.find(':') + 1));
                    current_ = &*slot;
                }
            }
        }
        if (!rfc2231_) names_.Line(text);
    }

    void Finish(EntityHeader& h) {
        std::optional<HeaderParams> type, disposition;
        if (type_) {
            type = ParseHeaderParams(*type_);
            h.has_type = true;
            h.type = AsciiLower(type->value);
            if (h.type.starts_with("multipart/")) {
                if (const std::optional<NameParam> b = FindNameParam(*type, "boundary"))
                    h.boundary = b->bytes;
            }
        }
        if (encoding_) {
            h.encoding = cp932::ToUtf8(TrimBlanks(*encoding_));
            h.encoding_key = AsciiLower(ParseHeaderParams(*encoding_).value);
        }
        if (disposition_) {
            disposition = ParseHeaderParams(*disposition_);
            h.attachment = AsciiLower(disposition->value) == "attachment";
        }
        h.name = rfc2231_ ? ParamPartName(disposition ? &*disposition : nullptr, type ? &*type : nullptr)
                          : names_.Finish();
    }

    // The encoding read so far.
    bool Base64SoFar() const {
        return encoding_ && AsciiLower(ParseHeaderParams(*encoding_).value) == "base64";
    }

private:
    std::optional<std::string>& Slot(Field f) {
        return f == Field::Type ? type_ : f == Field::Disposition ? disposition_ : encoding_;
    }

    PartNameReader names_;
    bool rfc2231_;
    std::optional<std::string> type_, disposition_, encoding_;
    std::string* current_ = nullptr;  // the field a continuation line goes on
};

}  // namespace

HeaderEnd ReadEntityHeader(ScanContext& ctx, EntityHeader& h) {
    HeaderFields fields(ctx.options.rfc2231_names);
    std::size_t taken = 0;
    for (;;) {
        if (!ReadMailLine(ctx)) {
            fields.Finish(h);
            return HeaderEnd::End;
        }
        const std::string& line = ctx.cur_line;
        if (line.empty()) break;
        if (ctx.open_boundaries.Match(line, ctx.options.padded_delimiters)) {
            fields.Finish(h);
            return HeaderEnd::Delimiter;
        }
        const std::string_view raw = ctx.mail.RawLine();
        if (!BeginsWithBlank(raw) && !FieldOf(raw) && IsBase64Line(raw) && fields.Base64SoFar()) {
            // No empty line before the body: this line is its first.
            ctx.line_pending = true;
            break;
        }
        taken += raw.size();
        if (taken > kMaxEntityHeader) throw Failure(kFailValueRange);
        fields.Line(line, raw);
    }
    fields.Finish(h);
    return HeaderEnd::Body;
}

}  // namespace mervola
