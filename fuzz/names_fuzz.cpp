// The decoders of attachment names. The first byte chooses the decoder (0,
// the one the seeds' words go to, is the whole name's); the rest is the text
// as a header line gives it (UTF-8 decoded from CP932) or, for JisToSjis, the
// raw ISO-2022-JP bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "codec/B64Table.h"
#include "mail/HeaderParams.h"
#include "names/EncodedWord.h"
#include "names/NameWords.h"
#include "names/ParamName.h"
#include "names/RawName.h"
#include "names/modKanjiCodeConvert.h"
#include "platform/Failure.h"

using namespace mervola;
using fuzz::IsUtf8;
using fuzz::Require;

namespace {

// Every pair is a Shift_JIS pair, every single byte ASCII or half-width katakana.
bool IsSjis(const std::vector<std::uint8_t>& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const std::uint8_t b = s[i];
        if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) continue;
        if (!((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC))) return false;
        if (++i == s.size()) return false;
        const std::uint8_t t = s[i];
        if (t < 0x40 || t == 0x7F || t > 0xFC) return false;
    }
    return true;
}

void FuzzJisToSjis(const std::string& text) {
    const std::vector<std::uint8_t> jis(text.begin(), text.end());
    std::vector<std::uint8_t> sjis;
    try {
        sjis = JisToSjis(jis);
    } catch (const Failure& e) {
        // Incomplete sequences (9) and pairs outside Shift_JIS (6) are refused, nothing else.
        Require(e.Is(kFailIndexRange) || e.Is(kFailValueRange), "JisToSjis: unexpected failure");
        return;
    }
    Require(sjis.size() <= jis.size(), "JisToSjis: output longer than input");
    // Without an escape the text stays single-byte: itself, up to a zero byte.
    if (std::find(jis.begin(), jis.end(), std::uint8_t{0x1B}) == jis.end()) {
        const auto zero = std::find(jis.begin(), jis.end(), std::uint8_t{0});
        Require(std::equal(sjis.begin(), sjis.end(), jis.begin(), zero),
                "JisToSjis: text without escapes changed");
    }
}

// Row and cell bytes of JIS X 0208 (each 0x21-0x7E) between the escapes give
// one Shift_JIS pair each.
void FuzzJisPairs(const std::string& text) {
    std::vector<std::uint8_t> jis = {0x1B, '$', 'B'};
    const std::size_t pairs = text.size() / 2;
    for (std::size_t i = 0; i < pairs * 2; ++i)
        jis.push_back(static_cast<std::uint8_t>(0x21 + static_cast<unsigned char>(text[i]) % 94));
    jis.insert(jis.end(), {0x1B, '(', 'B'});
    if (pairs == 0) return;
    const std::vector<std::uint8_t> sjis = JisToSjis(jis);
    Require(sjis.size() == pairs * 2, "JisToSjis: a pair lost or gained bytes");
    Require(IsSjis(sjis), "JisToSjis: a pair is not Shift_JIS");
}

// The pieces of a word: a strict Q word's escapes give UTF-8 for UTF-8 and
// leave a text without escapes as it is; base64 text gives a byte for every
// digit after the first of each group of four, up to the first "=".
void FuzzWordPieces(const std::string& text) {
    const std::string hex = UnescapeHex(text);
    if (IsUtf8(text)) Require(IsUtf8(hex), "UnescapeHex: not UTF-8", hex);
    if (text.find('=') == std::string::npos) Require(hex == text, "UnescapeHex changed a text without escapes");

    const std::optional<std::string> bytes = Base64Bytes(text);
    const std::string_view digits = std::string_view(text).substr(0, text.find('='));
    const bool alphabet = std::all_of(digits.begin(), digits.end(), [](char c) {
        return kB64Table[static_cast<unsigned char>(c)] < 64;
    });
    Require(bytes.has_value() == alphabet, "Base64Bytes: took a text outside the alphabet or refused one inside");
    if (bytes) {
        const std::size_t n = digits.size();
        Require(bytes->size() == n / 4 * 3 + (n % 4 == 0 ? 0 : n % 4 - 1), "Base64Bytes: bytes lost or gained");
    }
}

// The name decoder: whatever comes in, the name that comes out is UTF-8
// without a NUL, and a text without words stays as it is.
void FuzzNameWords(const std::string& text) {
    for (const NameRules rules : {NameRules::Strict, NameRules::Extended}) {
        const std::optional<std::string> name = DecodeNameWords(text, rules);
        if (!name) continue;
        if (IsUtf8(text)) Require(IsUtf8(*name), "DecodeNameWords: not UTF-8", *name);
        Require(name->find('\0') == std::string::npos || text.find('\0') != std::string::npos,
                "DecodeNameWords: a NUL out of no NUL", *name);
        if (text.find("=?") == std::string::npos) Require(*name == text, "DecodeNameWords changed a text without a word", *name);
    }
}

// A header's parameters and the name chosen from them: the decoded name is UTF-8.
void FuzzParams(const std::string& text) {
    const std::size_t cut = text.find('\n');
    const HeaderParams type = ParseHeaderParams(std::string_view(text).substr(0, cut));
    const HeaderParams disposition =
        ParseHeaderParams(cut == std::string::npos ? std::string_view() : std::string_view(text).substr(cut + 1));
    const std::optional<NameParam> param = ChooseNameParam(&disposition, &type);
    if (!param) return;
    const std::optional<std::string> name = DecodeNameParam(*param);
    if (name) Require(IsUtf8(*name), "DecodeNameParam: not UTF-8", *name);
    Require(IsUtf8(ReadRawName(param->bytes)), "ReadRawName: not UTF-8");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 5) {
        case 0:
            FuzzNameWords(text);
            break;
        case 1:
            FuzzJisToSjis(text);
            break;
        case 2:
            FuzzJisPairs(text);
            break;
        case 3:
            FuzzWordPieces(text);
            break;
        case 4:
            FuzzParams(text);
            break;
    }
    return 0;
}
