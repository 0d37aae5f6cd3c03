#include "names/ParamName.h"

#include "names/Charsets.h"
#include "names/NameWords.h"
#include "names/RawName.h"

namespace mervola {

std::optional<std::string> DecodeNameParam(const NameParam& param) {
    if (!param.extended) return DecodeNameWords(ReadRawName(param.bytes), NameRules::Extended);
    std::optional<std::string> text;
    if (param.charset) {
        if (const std::optional<CharsetReader> reader = FindCharset(*param.charset))
            text = ReadCharset(*reader, param.bytes);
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
