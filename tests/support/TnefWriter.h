// TNEF streams for tests, from a table of attributes: the signature and key,
// then each attribute with its level, id, length and checksum (or a wrong one
// on request), and MAPI property blocks for attAttachment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mervola::test::tnef {

inline constexpr std::uint8_t kMessage = 1;
inline constexpr std::uint8_t kAttachment = 2;

// Attribute ids with their types, as Outlook writes them.
inline constexpr std::uint32_t kTnefVersion = 0x00089006;
inline constexpr std::uint32_t kOemCodepage = 0x00069007;
inline constexpr std::uint32_t kMessageClass = 0x00078008;
inline constexpr std::uint32_t kAttachRendData = 0x00069002;
inline constexpr std::uint32_t kAttachTitle = 0x00018010;
inline constexpr std::uint32_t kAttachData = 0x0006800F;
inline constexpr std::uint32_t kAttachmentProps = 0x00069005;

// Property types and ids.
inline constexpr std::uint16_t kI2 = 0x0002;
inline constexpr std::uint16_t kLong = 0x0003;
inline constexpr std::uint16_t kObject = 0x000D;
inline constexpr std::uint16_t kString8 = 0x001E;
inline constexpr std::uint16_t kUnicode = 0x001F;
inline constexpr std::uint16_t kBinary = 0x0102;
inline constexpr std::uint16_t kMvString8 = 0x101E;
inline constexpr std::uint16_t kPrDisplayName = 0x3001;
inline constexpr std::uint16_t kPrAttachData = 0x3701;
inline constexpr std::uint16_t kPrAttachFilename = 0x3704;
inline constexpr std::uint16_t kPrAttachMethod = 0x3705;
inline constexpr std::uint16_t kPrAttachLongFilename = 0x3707;
inline constexpr std::uint16_t kPrAttachMimeTag = 0x370E;

struct Attribute {
    std::uint8_t level;
    std::uint32_t id;
    std::string data;
    bool bad_checksum = false;
    // When set, the length written instead of the data's size.
    std::int64_t length = -1;
};

struct Property {
    std::uint16_t type;
    std::uint16_t id;  // 0x8000 and up: a named property (written with a GUID and a numeric name)
    std::vector<std::string> values;  // as stored: UTF-16LE text, CP932 bytes, ...; terminators included by the caller
};

std::string Stream(const std::vector<Attribute>& attributes);
std::string Props(const std::vector<Property>& properties);

std::string Le16(std::uint16_t v);
std::string Le32(std::uint32_t v);
// UTF-8 text as UTF-16LE, with the terminator.
std::string Utf16z(std::string_view utf8);
// IID_IMessage, the prefix of an embedded message's PR_ATTACH_DATA_OBJ.
std::string IidMessage();
// The code page attribute for cp.
Attribute CodePage(std::uint32_t cp);

}  // namespace mervola::test::tnef
