// The RFC 2047 encoded words of an attachment name, each decoded in its own
// character set and put back in place.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mervola {

// Strict: a Q word labelled exactly "iso-8859-1" is read as Japanese mailers
// mean it, each escape a single CP932 character and "_" kept. Extended: "_"
// is a space in every Q word, and the bytes of such a word are CP932 where
// they are Japanese, Latin-1 otherwise (see Latin1OrCp932).
enum class NameRules { Strict, Extended };

// The name with every "=?charset?X?text?=" word decoded (X is B or Q in either
// case) and the text around the words kept. White space between two adjacent
// words is dropped, and adjacent words whose sets read alike are decoded as
// one byte string, so that a character split over two words comes out whole.
// Nothing when a word cannot be decoded: a set outside the table, another X,
// broken base64, Q text outside ASCII, bytes invalid in the set, a zero
// character, or a "=?charset?" that never becomes a whole word. A value
// without words comes back as it is.
std::optional<std::string> DecodeNameWords(std::string_view cut_value, NameRules rules);

// The bytes of an "=?iso-8859-1?q?" word in the extended mode.
std::string Latin1OrCp932(std::string_view bytes);

}  // namespace mervola
