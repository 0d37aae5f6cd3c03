// The one table of character-set labels that attachment names are read in,
// the same on every platform; no label ever reaches the OS's conversion.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Charset.h"

namespace mervola {

// How a labelled set's bytes become text: the platform's strict conversion,
// or, for ISO-2022-JP, JisToSjis and then CP932.
struct CharsetReader {
    enum class Via { Platform, Jis } via = Via::Platform;
    charset::Charset charset = charset::Charset::Utf8;

    friend bool operator==(const CharsetReader&, const CharsetReader&) = default;
};

// The reader of a label (any ASCII case; an RFC 2231 language suffix such as
// "UTF-8*ja" is dropped), or nothing for a set outside the table.
std::optional<CharsetReader> FindCharset(std::string_view label);

// The text of bytes in a set; nothing when a byte is invalid in it. No bytes
// give the empty text.
std::optional<std::string> ReadCharset(const CharsetReader& reader, std::string_view bytes);

}  // namespace mervola
