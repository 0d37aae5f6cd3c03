// The MAPI properties of a TNEF attribute (attAttachment, attMAPIProps) read
// as their bytes come: a count, then per property its tag, the name of a
// named property (GUID and kind, then an id or a UTF-16 string), and its
// values; variable-size values (strings, binary, objects) and multi-valued
// properties carry a value count, each variable value its size and padding to
// four bytes. What the values mean is the sink's business.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/TnefBytes.h"

namespace mervola::tnef {

// Property types this reader knows the layout of.
inline constexpr std::uint16_t kPtString8 = 0x001E;
inline constexpr std::uint16_t kPtUnicode = 0x001F;
inline constexpr std::uint16_t kPtBinary = 0x0102;
inline constexpr std::uint16_t kPtObject = 0x000D;
inline constexpr std::uint16_t kPtLong = 0x0003;
inline constexpr std::uint16_t kMultiValued = 0x1000;

class PropsSink {
public:
    // One value of property id (type as written, kMultiValued included): size
    // bytes follow through ValueBytes, then ValueEnd. A fixed-size value
    // gives its bytes as laid out (a 16-bit value with its two bytes of padding).
    virtual void ValueBegin(std::uint16_t id, std::uint16_t type, std::uint32_t size) = 0;
    virtual void ValueBytes(const unsigned char* data, std::size_t size) = 0;
    virtual void ValueEnd() = 0;

protected:
    ~PropsSink() = default;
};

class PropsReader {
public:
    explicit PropsReader(PropsSink& sink) : sink_(sink) {}

    // A property of a type without a known layout ends the reading: the rest
    // of the attribute is not read.
    void Feed(const unsigned char* data, std::size_t size);

private:
    enum class State {
        Count, Tag, NameHead, NameId, NameLength, Skip, ValueCount, ValueSize, Value, Pad,
        Done, Unreadable
    };
    void AfterName();
    void NextValue();
    void EndValue();
    void NextProperty();

    PropsSink& sink_;
    State state_ = State::Count;
    Field<20> field_;
    std::uint32_t props_left_ = 0;
    std::uint32_t values_left_ = 0;
    std::uint16_t id_ = 0;
    std::uint16_t type_ = 0;
    std::uint32_t fixed_ = 0;       // the size of one value of a fixed-size type, else 0
    std::uint32_t size_ = 0;        // the variable value's size as written
    std::uint64_t left_ = 0;        // bytes left of the value, the padding or the skip
};

}  // namespace mervola::tnef
