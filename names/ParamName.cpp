#include "names/ParamName.h"

#include "names/Charsets.h"
#include "names/NameWords.h"
#include "names/RawName.h"

namespace mervola {

namespace {

constexpr char kStray = 0x1A;  // stands for a stray byte while the set reads the rest

// A mailer that wrote its own code page's bytes under a seven-bit label
// (iso-2022-jp'ja'Dij%8Aat.mp3): each 8-bit byte reads as U+FFFD, as a mail
// client shows it, and the rest as the label says. Multi-byte sets are left
// alone: there a bad byte may belong to the characters around it.
std::optional<std::string> ReadSevenBitWithStrayBytes(const CharsetReader& reader, std::string_view bytes) {
    const bool seven_bit = reader.via == CharsetReader::Via::Jis || reader.charset == charset::Charset::UsAscii;
    if (!seven_bit || bytes.find(kStray) != std::string_view::npos) return std::nullopt;
    std::string marked(bytes);
    for (char& c : marked)
        if (static_cast<unsigned char>(c) >= 0x80) c = kStray;
    std::optional<std::string> text = ReadCharset(reader, marked);
    if (!text) return std::nullopt;
    std::string out;
    for (const char c : *text) {
        if (c == kStray) out += "\xEF\xBF\xBD";  // U+FFFD
        else out += c;
    }
    return out;
}

}  // namespace

std::optional<std::string> DecodeNameParam(const NameParam& param) {
    if (!param.extended) return DecodeNameWords(ReadRawName(param.bytes), NameRules::Extended);
    std::optional<std::string> text;
    if (param.charset) {
        if (const std::optional<CharsetReader> reader = FindCharset(*param.charset)) {
            text = ReadCharset(*reader, param.bytes);
            if (!text) text = ReadSevenBitWithStrayBytes(*reader, param.bytes);
        }
    } else {
        // Without a charset the sections are raw bytes, and some mailers put
        // encoded words in them: those are decoded as in a plain value.
        text = DecodeNameWords(ReadRawName(param.bytes), NameRules::Extended);
    }
    // A zero character would cut the file's name short.
    if (text && text->find('\0') != std::string::npos) return std::nullopt;
    return text;
}

}  // namespace mervola
