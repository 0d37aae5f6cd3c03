#include "names/RawName.h"

#include "platform/Codepage.h"
#include "text/Utf8.h"

namespace mervola {

bool IsMultiByteUtf8(std::string_view bytes) {
    bool multi = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t len = utf8::SequenceLength(bytes, i);
        if (len == 1 && static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
        if (len > 1) multi = true;
        i += len;
    }
    return multi;
}

std::string ReadRawName(std::string_view bytes) {
    if (IsMultiByteUtf8(bytes)) return std::string(bytes);
    return cp932::ToUtf8(bytes);
}

}  // namespace mervola
