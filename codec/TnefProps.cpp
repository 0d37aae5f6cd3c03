/*
 * Walks the property list with a state machine that can be cut at any byte: Feed gathers each
 * short field in field_ and hands value bytes to the sink straight from the caller's chunk.
 * AfterName picks the value layout from the type, NextValue and EndValue step through the values,
 * and NextProperty moves on to the next tag. They share left_, which counts down a value, its
 * padding or a name to skip. Feed loops only while bytes remain, so a step of zero bytes is
 * finished at once by the step before it.
 */
#include "codec/TnefProps.h"

#include <algorithm>

namespace mervola::tnef {

namespace {

// The size of one value of a fixed-size type; 0 for a variable-size type,
// nothing (-1) for a type without a known layout.
int FixedSize(std::uint16_t base) {
    // The caller must strip kMultiValued first: 0x1003 matches no case and would give -1.
    switch (base) {
        case 0x0002:  // 16-bit integer, padded to four bytes
        case 0x000B:  // boolean, the same
        case 0x0003:  // 32-bit integer
        case 0x0004:  // float
        case 0x000A:  // error code
            return 4;
        case 0x0005:  // double
        case 0x0006:  // currency
        case 0x0007:  // application time
        case 0x0014:  // 64-bit integer
        case 0x0040:  // time
            return 8;
        case 0x0048:  // GUID
            return 16;
        case kPtString8:
        case kPtUnicode:
        case kPtBinary:
        case kPtObject:
            return 0;
        default:
            return -1;
    }
}

// The outer remainder turns a 4 into 0: size 5 gives 3, size 8 gives 0.
std::uint64_t Padding(std::uint64_t size) { return (4 - size % 4) % 4; }

}  // namespace

void PropsReader::NextProperty() {
    field_.Clear();
    // At zero the decrement wraps the counter, which no longer matters, as Done is never left.
    state_ = props_left_-- == 0 ? State::Done : State::Tag;
}

void PropsReader::NextValue() {
    field_.Clear();
    if (values_left_ == 0) {
        NextProperty();
        return;
    }
    --values_left_;
    if (fixed_ != 0) {
        left_ = fixed_;
        sink_.ValueBegin(id_, type_, fixed_);
        state_ = State::Value;
    } else {
        state_ = State::ValueSize;
    }
}

void PropsReader::EndValue() {
    sink_.ValueEnd();
    // The fixed sizes are multiples of four already, so only variable values can have padding.
    left_ = fixed_ != 0 ? 0 : Padding(size_);
    if (left_ == 0) {
        NextValue();
    } else {
        state_ = State::Pad;
    }
}

void PropsReader::AfterName() {
    field_.Clear();
    const int fixed = FixedSize(type_ & ~kMultiValued);
    if (fixed < 0) {
        // Without a size the next tag cannot be found, so nothing after this point is read.
        state_ = State::Unreadable;
        return;
    }
    fixed_ = static_cast<std::uint32_t>(fixed);
    // A single fixed-size value has no count in the stream; a multi-valued or variable-size
    // property has one, even for one value.
    if (fixed_ != 0 && (type_ & kMultiValued) == 0) {
        values_left_ = 1;
        NextValue();
    } else {
        state_ = State::ValueCount;
    }
}

void PropsReader::Feed(const unsigned char* data, std::size_t size) {
    const unsigned char* p = data;
    const unsigned char* const end = data + size;
    while (p < end) {
        switch (state_) {
            case State::Count:
                // Take returns false only when the chunk is used up; field_ keeps the part and the
                // next Feed goes on from there.
                if (!field_.Take(p, end, 4)) return;
                props_left_ = Le32(field_.bytes);
                NextProperty();
                break;
            case State::Tag:
                if (!field_.Take(p, end, 4)) return;
                // The type comes first: 1F 00 01 30 is type 0x001F, id 0x3001.
                type_ = Le16(field_.bytes);
                id_ = Le16(field_.bytes + 2);
                field_.Clear();
                if (id_ >= 0x8000) {
                    state_ = State::NameHead;
                } else {
                    AfterName();
                }
                break;
            case State::NameHead:  // GUID, kind
                if (!field_.Take(p, end, 20)) return;
                state_ = Le32(field_.bytes + 16) == 0 ? State::NameId : State::NameLength;
                field_.Clear();
                break;
            case State::NameId:
                if (!field_.Take(p, end, 4)) return;
                AfterName();
                break;
            case State::NameLength: {
                if (!field_.Take(p, end, 4)) return;
                const std::uint64_t length = Le32(field_.bytes);
                // Summed in 64 bits, since a length near 2^32 plus its padding would wrap in 32.
                left_ = length + Padding(length);
                state_ = State::Skip;
                if (left_ == 0) AfterName();
                break;
            }
            case State::Skip: {
                const std::uint64_t n = std::min<std::uint64_t>(left_, end - p);
                p += n;
                left_ -= n;
                if (left_ == 0) AfterName();
                break;
            }
            case State::ValueCount:
                if (!field_.Take(p, end, 4)) return;
                values_left_ = Le32(field_.bytes);
                NextValue();
                break;
            case State::ValueSize:
                if (!field_.Take(p, end, 4)) return;
                size_ = Le32(field_.bytes);
                left_ = size_;
                sink_.ValueBegin(id_, type_, size_);
                state_ = State::Value;
                // An empty value gets ValueBegin and ValueEnd with no ValueBytes between.
                if (left_ == 0) EndValue();
                break;
            case State::Value: {
                const std::uint64_t n = std::min<std::uint64_t>(left_, end - p);
                if (n > 0) sink_.ValueBytes(p, static_cast<std::size_t>(n));
                p += n;
                left_ -= n;
                if (left_ == 0) EndValue();
                break;
            }
            case State::Pad: {
                const std::uint64_t n = std::min<std::uint64_t>(left_, end - p);
                p += n;
                left_ -= n;
                if (left_ == 0) NextValue();
                break;
            }
            case State::Done:
            case State::Unreadable:
                return;
        }
    }
}

}  // namespace mervola::tnef
