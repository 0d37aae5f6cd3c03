// A name parameter of a part's header, as the header reader hands it to the
// name decoders: raw bytes of the mail, no character set applied yet.
#pragma once

#include <optional>
#include <string>

namespace mervola {

// A name parameter with its RFC 2231 sections joined and escapes decoded.
struct NameParam {
    std::string bytes;
    bool extended = false;                // from the "*" form
    std::optional<std::string> charset;   // its charset label, when it gave one
};

}  // namespace mervola
