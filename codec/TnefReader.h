// The attachments of a TNEF stream (winmail.dat), read as its bytes are
// decoded: the caller feeds chunks of any size and the reader tells its sink
// what they hold. The signature and key, then attributes (level, id, length,
// data, checksum). An attachment begins at attAttachRendData, or at the first
// attachment-level attribute when none is open, and ends at the next one or at
// the stream's end. Its bytes are attAttachData, or, when there was none,
// PR_ATTACH_DATA_BIN or the content of PR_ATTACH_DATA_OBJ from attAttachment;
// they are passed on as they come, never held. An embedded message (an object
// of IID_IMessage, or PR_ATTACH_METHOD 5) is a TNEF stream of its own: its
// content is the embedding attachment's bytes (Outlook's placeholder text in
// attAttachData is dropped) and it is read the same way, its attachments
// following the embedding one, to kMaxNesting levels. Names and MIME tags are
// small values held up to kMaxSmallValue bytes; a longer one is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "codec/TnefBytes.h"
#include "codec/TnefProps.h"

namespace mervola::tnef {

inline constexpr std::size_t kMaxSmallValue = 1024;
inline constexpr int kMaxNesting = 3;
// Attachments in one stream, the embedded messages' included; reading stops past it.
inline constexpr int kMaxAttachments = 1000;

// Where a name candidate comes from, in the order a name is chosen.
enum class NameKind { LongFileName, Title, FileName, DisplayName, MimeTag };
inline constexpr int kNameKinds = 5;

// How a candidate's bytes are to be read: UTF-16LE (PT_UNICODE), or 8-bit in
// a Windows code page (PT_STRING8 and attAttachTitle, in the stream's
// attOemCodepage; 0 when the stream named none).
struct NameText {
    bool utf16 = false;
    std::uint32_t code_page = 0;
};

struct Ending {
    enum class Kind {
        Ok,
        BadSignature,      // not a TNEF stream
        LengthPastEnd,     // an attribute's length runs past the end of the data
        BadChecksum,       // an attribute's checksum is wrong; it was used all the same
        Truncated,         // the data ends inside a field, or holds no attribute at offset
        TooManyAttachments // more than kMaxAttachments
    };
    Kind kind = Kind::Ok;
    std::uint64_t offset = 0;  // in the outermost stream: the attribute, or where reading stopped

    bool Fatal() const { return kind != Kind::Ok && kind != Kind::BadChecksum; }
    friend bool operator==(const Ending&, const Ending&) = default;
};

// Attachments are numbered from 0 in the order they begin, across the
// embedded messages too.
class Sink {
public:
    virtual void AttachmentBegin(int index) = 0;
    virtual void AttachmentData(int index, const char* data, std::size_t size) = 0;
    // The bytes given so far were a placeholder: the attachment begins again
    // from nothing (an embedded message after its attAttachData).
    virtual void AttachmentDataReset(int index) = 0;
    // bytes without the string's terminator.
    virtual void AttachmentName(int index, NameKind kind, std::string_view bytes, NameText text) = 0;
    // The attachment is an embedded message read at depth (1 for the outermost's).
    virtual void EmbeddedMessage(int index, int depth) = 0;
    // whole: false when the stream stopped (a fatal ending) while it was open.
    virtual void AttachmentEnd(int index, bool whole) = 0;
    // Once per stream, depth 0 the outermost, after its attachments have ended.
    virtual void StreamEnd(int depth, const Ending& ending) = 0;

protected:
    ~Sink() = default;
};

class Reader final : PropsSink {
public:
    explicit Reader(Sink& sink) : Reader(sink, 0, 0, nullptr) {}
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    void Feed(const char* data, std::size_t size);
    // The data has ended: ends the open attachment and the stream (once).
    void Finish();

private:
    Reader(Sink& sink, int depth, std::uint64_t base, int* counter);

    enum class State { Signature, Header, Data, Checksum, Stopped };
    enum class Value { None, Name, Method, Data, ObjectId, Object };

    void Stop(Ending::Kind kind, std::uint64_t offset);
    void BeginAttribute();
    void AttributeBytes(const unsigned char* p, std::size_t n);
    void EndAttribute();
    bool OpenAttachment();
    void CloseAttachment(bool whole);
    void EmitData(const unsigned char* p, std::size_t n);

    void ValueBegin(std::uint16_t id, std::uint16_t type, std::uint32_t size) override;
    void ValueBytes(const unsigned char* data, std::size_t size) override;
    void ValueEnd() override;
    void BeginObject(std::uint64_t content_at);
    void ObjectBytes(const unsigned char* p, std::size_t n);
    void EndNested();

    Sink& sink_;
    const int depth_;
    const std::uint64_t base_;  // this stream's first byte in the outermost one
    int own_counter_ = 0;
    int* counter_;              // the next attachment's number
    State state_ = State::Signature;
    bool finished_ = false;
    Ending ending_;
    std::uint64_t offset_ = 0;  // bytes read of this stream
    Field<9> field_;

    // The attribute being read.
    std::uint64_t attr_at_ = 0;
    std::uint8_t level_ = 0;
    std::uint16_t id_ = 0;
    std::uint32_t left_ = 0;
    std::uint16_t sum_ = 0;
    std::string small_;         // a small attribute's data (title, code page)
    bool small_over_ = false;

    std::uint32_t code_page_ = 0;

    // The open attachment.
    int index_ = -1;
    enum class DataFrom { None, AttachData, Bin, Object } data_from_ = DataFrom::None;
    std::uint32_t method_ = 0;
    std::unique_ptr<PropsReader> props_;

    // The property value being read.
    Value value_ = Value::None;
    NameKind value_kind_ = NameKind::LongFileName;
    NameText value_text_;
    std::string value_bytes_;
    bool object_emit_ = false;   // the object's content is the attachment's bytes
    const unsigned char* piece_ = nullptr;  // the piece of attAttachment being read ...
    std::uint64_t piece_at_ = 0;            // ... and its offset in this stream
    std::unique_ptr<Reader> nested_;
};

}  // namespace mervola::tnef
