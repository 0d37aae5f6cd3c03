// The sets glibc's iconv converts, by the names it knows them under. No
// "//IGNORE" or "//TRANSLIT": iconv stops at the first invalid byte.
#include "platform/CharsetOs.h"

#include <cerrno>
#include <cstdint>
#include <iconv.h>

namespace mervola::charset::os {

namespace {

const char* IconvName(Charset id) {
    switch (id) {
        case Charset::Iso8859_2: return "ISO-8859-2";
        case Charset::Iso8859_3: return "ISO-8859-3";
        case Charset::Iso8859_4: return "ISO-8859-4";
        case Charset::Iso8859_5: return "ISO-8859-5";
        case Charset::Iso8859_6: return "ISO-8859-6";
        case Charset::Iso8859_7: return "ISO-8859-7";
        case Charset::Iso8859_8: return "ISO-8859-8";
        case Charset::Iso8859_9: return "ISO-8859-9";
        case Charset::Iso8859_13: return "ISO-8859-13";
        case Charset::Iso8859_15: return "ISO-8859-15";
        case Charset::Windows1250: return "WINDOWS-1250";
        case Charset::Windows1251: return "WINDOWS-1251";
        case Charset::Windows1252: return "WINDOWS-1252";
        case Charset::Windows1253: return "WINDOWS-1253";
        case Charset::Windows1254: return "WINDOWS-1254";
        case Charset::Windows1255: return "WINDOWS-1255";
        case Charset::Windows1256: return "WINDOWS-1256";
        case Charset::Windows1257: return "WINDOWS-1257";
        case Charset::Windows1258: return "WINDOWS-1258";
        case Charset::Windows874: return "WINDOWS-874";
        case Charset::Cp866: return "CP866";
        case Charset::Koi8R: return "KOI8-R";
        case Charset::Koi8U: return "KOI8-U";
        case Charset::Gb2312: return "GB2312";
        case Charset::Gbk: return "GBK";
        case Charset::Gb18030: return "GB18030";
        case Charset::Big5: return "BIG5";
        case Charset::Big5Hkscs: return "BIG5-HKSCS";
        case Charset::EucKr: return "EUC-KR";
        case Charset::Cp949: return "CP949";
        case Charset::EucJp: return "EUC-JP";
        case Charset::Iso2022Jp2: return "ISO-2022-JP-2";
        case Charset::Iso2022Jp3: return "ISO-2022-JP-3";
        default: return nullptr;  // converted without the OS
    }
}

const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));

class Descriptor {
public:
    explicit Descriptor(const char* from) : cd_(::iconv_open("UTF-8", from)) {}
    ~Descriptor() {
        if (cd_ != kNoDescriptor) ::iconv_close(cd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    bool Open() const { return cd_ != kNoDescriptor; }
    iconv_t Get() const { return cd_; }

private:
    iconv_t cd_;
};

}  // namespace

std::optional<std::string> ToUtf8(Charset id, std::string_view bytes) {
    const char* name = IconvName(id);
    if (!name) return std::nullopt;
    // Names are few and short: a descriptor per call keeps no state between them.
    const Descriptor cd(name);
    if (!cd.Open()) return std::nullopt;
    std::string out(bytes.size() * 4 + 16, '\0');
    char* in_ptr = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    char* out_ptr = out.data();
    std::size_t out_left = out.size();
    // Every set here gives at most four UTF-8 bytes per input byte, so E2BIG
    // cannot happen; EILSEQ and EINVAL (a character cut off) are failures.
    if (::iconv(cd.Get(), &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1))
        return std::nullopt;
    // A stateful set (ISO-2022-JP-2, Big5-HKSCS) may hold a last character back.
    if (::iconv(cd.Get(), nullptr, nullptr, &out_ptr, &out_left) == static_cast<std::size_t>(-1))
        return std::nullopt;
    out.resize(static_cast<std::size_t>(out_ptr - out.data()));
    return out;
}

bool Supported(Charset id) {
    const char* name = IconvName(id);
    return name && Descriptor(name).Open();
}

}  // namespace mervola::charset::os
