/*
 * Splits a stream into attributes and turns those of attachments into sink calls. Feed runs
 * signature, header, data and checksum as states, with BeginAttribute, AttributeBytes and
 * EndAttribute handling one attribute. The bytes of attAttachment go through props_, which calls
 * back into ValueBegin, ValueBytes and ValueEnd of this same object. data_from_ records which
 * source supplies the attachment's bytes, so that others are ignored or replace it. An embedded
 * message is also fed to nested_, a Reader on the same sink. Finish must follow the last Feed,
 * since it closes what is open and reports the ending.
 */
#include "codec/TnefReader.h"

#include <algorithm>
#include <cstring>

namespace mervola::tnef {

namespace {

// Stored low byte first, so a stream starts 78 9F 3E 22.
constexpr std::uint32_t kSignature = 0x223E9F78;
constexpr std::uint8_t kLevelMessage = 1;
constexpr std::uint8_t kLevelAttachment = 2;

// Attribute ids (the low word; the high word is the attribute's type).
constexpr std::uint16_t kAttAttachData = 0x800F;
constexpr std::uint16_t kAttAttachTitle = 0x8010;
constexpr std::uint16_t kAttAttachRendData = 0x9002;
constexpr std::uint16_t kAttAttachment = 0x9005;
constexpr std::uint16_t kAttOemCodepage = 0x9007;

// MAPI property ids of an attachment.
constexpr std::uint16_t kPrDisplayName = 0x3001;
constexpr std::uint16_t kPrAttachData = 0x3701;
constexpr std::uint16_t kPrAttachFilename = 0x3704;
constexpr std::uint16_t kPrAttachMethod = 0x3705;
constexpr std::uint16_t kPrAttachLongFilename = 0x3707;
constexpr std::uint16_t kPrAttachMimeTag = 0x370E;

constexpr std::uint32_t kAttachEmbeddedMessage = 5;
// IID_IMessage as a GUID is laid out: {00020307-0000-0000-C000-000000000046}.
constexpr unsigned char kIidMessage[16] = {0x07, 0x03, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                           0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// A string value without its terminator and what follows it.
std::string_view WithoutTerminator(std::string_view bytes, bool utf16) {
    if (!utf16) return bytes.substr(0, bytes.find('\0'));
    // Steps by whole code units: in 41 00 00 01 the two zero bytes in the middle belong to
    // different units and end nothing.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        if (bytes[i] == '\0' && bytes[i + 1] == '\0') return bytes.substr(0, i);
    return bytes;
}

}  // namespace

// Nested readers share the outermost reader's own_counter_, so attachment numbers and
// kMaxAttachments run across all levels.
Reader::Reader(Sink& sink, int depth, std::uint64_t base, int* counter)
    : sink_(sink), depth_(depth), base_(base), counter_(counter ? counter : &own_counter_) {}

// Calls nothing on the sink: without Finish, an open attachment and the stream get no end calls.
Reader::~Reader() = default;

// offset counts from this stream's start; base_ shifts it to the outermost one. A fatal ending
// replaces an earlier BadChecksum.
void Reader::Stop(Ending::Kind kind, std::uint64_t offset) {
    ending_ = {kind, base_ + offset};
    state_ = State::Stopped;
}

bool Reader::OpenAttachment() {
    if (*counter_ >= kMaxAttachments) {
        Stop(Ending::Kind::TooManyAttachments, attr_at_);
        return false;
    }
    index_ = (*counter_)++;
    // Reset per attachment and not per attribute, because data and method can come from different
    // attributes of one attachment.
    data_from_ = DataFrom::None;
    method_ = 0;
    sink_.AttachmentBegin(index_);
    return true;
}

void Reader::EndNested() {
    if (!nested_) return;
    // Must come before the release, so that the nested attachments and StreamEnd reach the sink
    // while the embedding attachment is open.
    nested_->Finish();
    nested_.reset();
}

void Reader::CloseAttachment(bool whole) {
    EndNested();
    props_.reset();
    value_ = Value::None;
    sink_.AttachmentEnd(index_, whole);
    index_ = -1;
}

void Reader::EmitData(const unsigned char* p, std::size_t n) {
    if (n > 0) sink_.AttachmentData(index_, reinterpret_cast<const char*>(p), n);
}

void Reader::BeginAttribute() {
    level_ = field_.bytes[0];
    id_ = Le16(field_.bytes + 1);
    left_ = Le32(field_.bytes + 5);
    sum_ = 0;
    small_.clear();
    small_over_ = false;
    if (level_ != kLevelAttachment) return;
    if (id_ == kAttAttachRendData && index_ >= 0) CloseAttachment(true);
    if (index_ < 0 && !OpenAttachment()) return;
    // The first source keeps its claim: after Bin or Object, attAttachData is summed but not
    // passed on.
    if (id_ == kAttAttachData && data_from_ == DataFrom::None) data_from_ = DataFrom::AttachData;
    if (id_ == kAttAttachment) props_ = std::make_unique<PropsReader>(static_cast<PropsSink&>(*this));
}

void Reader::AttributeBytes(const unsigned char* p, std::size_t n) {
    // Bytes of unused attributes count too, as each attribute's checksum is compared. The sum
    // wraps at 16 bits: 0xFFFF + 2 gives 1.
    for (std::size_t i = 0; i < n; ++i) sum_ = static_cast<std::uint16_t>(sum_ + p[i]);
    if (level_ == kLevelAttachment && index_ >= 0) {
        if (id_ == kAttAttachData && data_from_ == DataFrom::AttachData) {
            EmitData(p, n);
            return;
        }
        if (id_ == kAttAttachment && props_) {
            // ValueBytes gets pointers into this piece, and BeginObject needs their stream offset.
            // offset_ is still that of p, because Feed advances it only after this call.
            piece_ = p;
            piece_at_ = offset_;
            props_->Feed(p, n);
            return;
        }
    }
    const bool small = id_ == kAttOemCodepage || (id_ == kAttAttachTitle && level_ == kLevelAttachment);
    if (!small) return;
    // The flag stays set until the next attribute, so a title over the limit is dropped however it
    // was cut into chunks.
    if (small_.size() + n > kMaxSmallValue) {
        small_over_ = true;
        return;
    }
    small_.append(reinterpret_cast<const char*>(p), n);
}

void Reader::EndAttribute() {
    // Applies to names that come later; earlier ones went out with 0 or the previous value. A
    // nested reader starts at 0 again.
    if (id_ == kAttOemCodepage && small_.size() >= 4) {
        code_page_ = Le32(reinterpret_cast<const unsigned char*>(small_.data()));
    } else if (level_ == kLevelAttachment && index_ >= 0) {
        if (id_ == kAttAttachTitle && !small_over_) {
            sink_.AttachmentName(index_, NameKind::Title, WithoutTerminator(small_, false),
                                 {false, code_page_});
        } else if (id_ == kAttAttachment) {
            // The attribute may end inside a value: what was begun ends with it.
            EndNested();
            props_.reset();
            value_ = Value::None;
        }
    }
}

void Reader::Feed(const char* data, std::size_t size) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const unsigned char* const end = p + size;
    while (p < end) {
        const unsigned char* const from = p;
        switch (state_) {
            case State::Signature: {
                const bool done = field_.Take(p, end, 6);
                // Checks the bytes held so far on each pass, so a wrong stream stops at its first
                // wrong byte, not after six.
                for (std::size_t i = 0; i < std::min<std::size_t>(field_.have, 4); ++i) {
                    if (field_.bytes[i] != (kSignature >> (8 * i) & 0xFF)) {
                        Stop(Ending::Kind::BadSignature, 0);
                        return;
                    }
                }
                if (done) {
                    field_.Clear();
                    state_ = State::Header;
                }
                break;
            }
            case State::Header: {
                // Set only at the header's first byte, so a header split across chunks keeps its
                // true start.
                if (field_.have == 0) attr_at_ = offset_;
                const bool done = field_.Take(p, end, 9);
                if (field_.bytes[0] != kLevelMessage && field_.bytes[0] != kLevelAttachment) {
                    Stop(Ending::Kind::Truncated, attr_at_);
                    return;
                }
                if (!done) break;
                field_.Clear();
                offset_ += p - from;
                BeginAttribute();
                if (state_ == State::Stopped) return;
                state_ = State::Data;
                // An empty attribute must end here: left in Data, a stream that stopped now would
                // be reported as LengthPastEnd instead of Truncated.
                if (left_ == 0) {
                    EndAttribute();
                    state_ = State::Checksum;
                }
                continue;
            }
            case State::Data: {
                const std::size_t n = std::min<std::size_t>(left_, end - p);
                AttributeBytes(p, n);
                p += n;
                left_ -= static_cast<std::uint32_t>(n);
                if (left_ == 0) {
                    offset_ += p - from;
                    EndAttribute();
                    state_ = State::Checksum;
                    continue;
                }
                break;
            }
            case State::Checksum:
                if (!field_.Take(p, end, 2)) break;
                // Only the first wrong checksum is kept, and reading goes on, so Stop is not used.
                if (Le16(field_.bytes) != sum_ && ending_.kind == Ending::Kind::Ok)
                    ending_ = {Ending::Kind::BadChecksum, base_ + attr_at_};
                field_.Clear();
                state_ = State::Header;
                break;
            case State::Stopped:
                return;
        }
        offset_ += p - from;
    }
}

void Reader::Finish() {
    if (finished_) return;
    finished_ = true;
    switch (state_) {
        case State::Signature:
        case State::Checksum:
            Stop(Ending::Kind::Truncated, offset_);
            break;
        case State::Header:
            // Ending between attributes is regular, even when none followed the signature and key.
            if (field_.have > 0) Stop(Ending::Kind::Truncated, offset_);
            break;
        case State::Data:
            Stop(Ending::Kind::LengthPastEnd, attr_at_);
            break;
        case State::Stopped:
            break;
    }
    // A wrong checksum is not fatal, so the attachment still counts as whole.
    if (index_ >= 0) CloseAttachment(!ending_.Fatal());
    sink_.StreamEnd(depth_, ending_);
}

void Reader::ValueBegin(std::uint16_t id, std::uint16_t type, std::uint32_t size) {
    value_ = Value::None;
    value_bytes_.clear();
    // Each early return leaves Value::None, which makes ValueBytes and ValueEnd pass over the
    // value.
    if ((type & kMultiValued) != 0) return;
    const bool text = type == kPtString8 || type == kPtUnicode;
    switch (id) {
        case kPrAttachLongFilename:
        case kPrAttachFilename:
        case kPrDisplayName:
        case kPrAttachMimeTag:
            if (!text || size > kMaxSmallValue) return;
            value_ = Value::Name;
            value_kind_ = id == kPrAttachLongFilename ? NameKind::LongFileName
                          : id == kPrAttachFilename   ? NameKind::FileName
                          : id == kPrDisplayName      ? NameKind::DisplayName
                                                      : NameKind::MimeTag;
            value_text_ = {type == kPtUnicode, code_page_};
            return;
        case kPrAttachMethod:
            // Matters only when it comes before the object, since BeginObject reads method_ just
            // once.
            if (type == kPtLong) value_ = Value::Method;
            return;
        case kPrAttachData:
            // Binary data is taken only when no source has claimed the attachment. An object is
            // looked into regardless, because an embedded message replaces attAttachData.
            if (type == kPtBinary && data_from_ == DataFrom::None) {
                data_from_ = DataFrom::Bin;
                value_ = Value::Data;
            } else if (type == kPtObject) {
                value_ = Value::ObjectId;
            }
            return;
        default:
            return;
    }
}

void Reader::ValueBytes(const unsigned char* data, std::size_t size) {
    switch (value_) {
        case Value::Name:
        case Value::Method:
            // Bounded by the value's size, which ValueBegin checked.
            value_bytes_.append(reinterpret_cast<const char*>(data), size);
            return;
        case Value::Data:
            EmitData(data, size);
            return;
        case Value::ObjectId: {
            // The 16-byte id may be split over pieces; n takes only what is missing, and the rest
            // is already content.
            const std::size_t n = std::min<std::size_t>(16 - value_bytes_.size(), size);
            value_bytes_.append(reinterpret_cast<const char*>(data), n);
            if (value_bytes_.size() < 16) return;
            // With piece_at_ 100 and the id ending 40 bytes into the piece, the content starts at
            // 140.
            BeginObject(piece_at_ + static_cast<std::uint64_t>(data + n - piece_));
            ObjectBytes(data + n, size - n);
            return;
        }
        case Value::Object:
            ObjectBytes(data, size);
            return;
        case Value::None:
            return;
    }
}

void Reader::BeginObject(std::uint64_t content_at) {
    value_ = Value::Object;
    object_emit_ = false;
    const bool embedded = std::memcmp(value_bytes_.data(), kIidMessage, 16) == 0 ||
                          method_ == kAttachEmbeddedMessage;
    if (embedded) {
        // The sink already has the bytes of attAttachData, so they are withdrawn before the
        // message's own follow.
        if (data_from_ == DataFrom::AttachData) sink_.AttachmentDataReset(index_);
        data_from_ = DataFrom::Object;
        object_emit_ = true;
        // Readers exist at depths 0 to 3; a message found at depth 3 is passed on as bytes but not
        // read.
        if (depth_ < kMaxNesting) {
            nested_.reset(new Reader(sink_, depth_ + 1, base_ + content_at, counter_));
            sink_.EmbeddedMessage(index_, depth_ + 1);
        }
    } else if (data_from_ == DataFrom::None) {
        data_from_ = DataFrom::Object;
        object_emit_ = true;
    }
}

void Reader::ObjectBytes(const unsigned char* p, std::size_t n) {
    if (n == 0) return;
    if (object_emit_) EmitData(p, n);
    // A nested reader that has stopped ignores these bytes, while the outer stream goes on.
    if (nested_) nested_->Feed(reinterpret_cast<const char*>(p), n);
}

void Reader::ValueEnd() {
    switch (value_) {
        case Value::Name:
            sink_.AttachmentName(index_, value_kind_,
                                 WithoutTerminator(value_bytes_, value_text_.utf16), value_text_);
            break;
        case Value::Method:
            if (value_bytes_.size() >= 4)
                method_ = Le32(reinterpret_cast<const unsigned char*>(value_bytes_.data()));
            break;
        case Value::Object:
            EndNested();
            break;
        // An object shorter than its id is still ObjectId here and gives nothing.
        default:
            break;
    }
    value_ = Value::None;
}

}  // namespace mervola::tnef
