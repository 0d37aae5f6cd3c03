// The parameters of one unfolded MIME header value, as RFC 2045 and RFC 2231
// have them: "type/sub; a="b"; filename*0*=UTF-8''%E8%A6; filename*1*=%8B.pdf".
// Everything here is raw bytes of the mail: no character set is applied.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "names/NameParam.h"

namespace mervola {

struct HeaderParam {
    std::string name;   // lower case, with its RFC 2231 marks ("filename*0*")
    std::string value;  // quotes and backslash escapes removed
};

struct HeaderParams {
    std::string value;  // before the first ";" ("image/jpeg", "attachment"), comments and blanks removed
    std::vector<HeaderParam> params;  // in the order written
};

// Quoted strings (with backslash escapes), comments, blanks and line ends
// between the pieces are read as RFC 2045 has them. An unquoted value runs to
// the next ";" and loses only a comment at its end, so that the unquoted
// names sloppy mailers write (my file (1).pdf) stay whole. Broken quotes are
// read as they were meant: a quote left open runs to the end, a doubled
// opening quote counts once, a closing quote without its opening one is
// dropped. In a quoted string a backslash escapes only a quote or itself. When the bytes are not multi-byte UTF-8 they are taken as
// CP932: a double-byte character whose second byte is 0x5C is never an escape.
HeaderParams ParseHeaderParams(std::string_view raw);

// The parameter lower_name ("filename"): the "*" form ("filename*=", or the
// sections "filename*0", "filename*1*", ... in any order, joined as bytes
// before any charset applies) when present, else the plain one; the first
// one written when a form is repeated.
std::optional<NameParam> FindNameParam(const HeaderParams& header, std::string_view lower_name);

// The name a mail client shows: Content-Disposition's filename before
// Content-Type's name (then the disposition's name, the type's filename).
// Either header may be missing.
std::optional<NameParam> ChooseNameParam(const HeaderParams* disposition, const HeaderParams* type);

}  // namespace mervola
