// The TNEF reader over streams from the tests' writer: the events its sink
// gets, the same whatever the size of the chunks the bytes come in.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "codec/TnefReader.h"
#include "tests/support/TnefWriter.h"

namespace mervola {
namespace {

namespace w = test::tnef;
using Events = std::vector<std::string>;

// Feeds TNEF streams, sound and damaged, to the reader and compares the events it reports with
// expected lines of text. The tests build a stream from attributes, ReadInChunks passes it to a
// Reader in pieces, and the Recorder behind that Reader turns the callbacks into lines. Read
// repeats this with three chunk sizes and expects the same lines from each, which works because
// the Recorder gathers an attachment's bytes and shows them only at its end or reset. Bytes
// outside printable ASCII are shown as hex escapes, so names in different encodings can be
// compared as plain text.
std::string Shown(std::string_view bytes) {
    std::string out;
    for (const unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            static const char* const kHex = "0123456789abcdef";
            out += "\\x";
            // High half first, so the byte 0x95 is shown as \x95.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

const char* KindName(tnef::NameKind k) {
    switch (k) {
        case tnef::NameKind::LongFileName: return "long";
        case tnef::NameKind::Title: return "title";
        case tnef::NameKind::FileName: return "file";
        case tnef::NameKind::DisplayName: return "display";
        case tnef::NameKind::MimeTag: return "mime";
    }
    // Reached only by a value outside the listed kinds. As the switch has no default, a compiler
    // can warn when a new kind lacks its case.
    return "?";
}

const char* EndingName(tnef::Ending::Kind k) {
    using K = tnef::Ending::Kind;
    switch (k) {
        case K::Ok: return "ok";
        case K::BadSignature: return "bad signature";
        case K::LengthPastEnd: return "length past end";
        case K::BadChecksum: return "bad checksum";
        case K::Truncated: return "truncated";
        case K::TooManyAttachments: return "too many";
    }
    return "?";
}

// Every event as a line, but the bytes, which an attachment's end line shows
// whole: where they fall among the other events depends on the chunks.
class Recorder final : public tnef::Sink {
public:
    Events events;

    void AttachmentBegin(int i) override {
        Add("begin " + std::to_string(i));
        // Indexing also creates the entry, so an attachment that gets no data still ends with an
        // empty pair of brackets.
        bytes_[i].clear();
    }
    void AttachmentData(int i, const char* data, std::size_t size) override {
        bytes_[i].append(data, size);
    }
    void AttachmentDataReset(int i) override {
        // The line shows what is thrown away, and the clear after it keeps those bytes out of the
        // attachment's end line.
        Add("reset " + std::to_string(i) + " after [" + Shown(bytes_[i]) + "]");
        bytes_[i].clear();
    }
    void AttachmentName(int i, tnef::NameKind kind, std::string_view bytes,
                        tnef::NameText text) override {
        // The code page is shown only for text that is not UTF-16. It reads cp0 in the tests whose
        // stream carries no code page attribute.
        Add("name " + std::to_string(i) + " " + KindName(kind) + " " +
            (text.utf16 ? std::string("utf16") : "cp" + std::to_string(text.code_page)) + " " +
            Shown(bytes));
    }
    void EmbeddedMessage(int i, int depth) override {
        Add("embedded " + std::to_string(i) + " depth " + std::to_string(depth));
    }
    void AttachmentEnd(int i, bool whole) override {
        Add("end " + std::to_string(i) + (whole ? "" : " cut") + " [" + Shown(bytes_[i]) + "]");
    }
    void StreamEnd(int depth, const tnef::Ending& e) override {
        // The offset is left out for a sound stream, as it tells only where damage was found.
        Add("stream " + std::to_string(depth) + " " + EndingName(e.kind) +
            (e.kind == tnef::Ending::Kind::Ok ? "" : " at " + std::to_string(e.offset)));
    }

private:
    void Add(std::string line) { events.push_back(std::move(line)); }
    // Keyed by attachment number because several can be open at once: an embedding attachment is
    // still unfinished while the ones inside it receive their bytes.
    std::map<int, std::string> bytes_;
};

Events ReadInChunks(const std::string& bytes, std::size_t chunk) {
    Recorder r;
    tnef::Reader reader(r);
    // The last chunk is cut to what is left: 10 bytes in chunks of 7 go in as 7 and 3.
    for (std::size_t i = 0; i < bytes.size(); i += chunk)
        reader.Feed(bytes.data() + i, std::min(chunk, bytes.size() - i));
    reader.Finish();
    reader.Finish();  // a second Finish adds nothing
    return r.events;
}

// The events for the stream, checked to be the same in chunks of 1, 7 and all at once.
Events Read(const std::string& bytes) {
    // One more than the size, so a single Feed takes the whole stream.
    const Events whole = ReadInChunks(bytes, bytes.size() + 1);
    EXPECT_EQ(ReadInChunks(bytes, 1), whole);
    // Chunks of 1 split each field that is longer than a byte, and chunks of 7 cut the 2-byte and
    // 4-byte fields at shifting places.
    EXPECT_EQ(ReadInChunks(bytes, 7), whole);
    return whole;
}

// The dot ends the last hex escape. A hex digit in its place would be read as part of the escape
// and change the byte.
const std::string kSjisReport = "\x95\xf1\x8d\x90\x8f\x91.xls";  // 報告書.xls in CP932
const std::string kSjisShiryou = "\x8e\x91\x97\xbf.pdf";         // 資料.pdf

// A message head as Outlook writes it, with code page 932.
std::vector<w::Attribute> Head() {
    // The explicit 24 counts the 23 characters and the closing zero; without a length the string
    // would stop before that zero.
    return {{w::kMessage, w::kTnefVersion, w::Le32(0x00010000)},
            w::CodePage(932),
            {w::kMessage, w::kMessageClass, std::string("IPM.Microsoft Mail.Note\0", 24)}};
}

// Works on its own copy of the first list and keeps the order, so the head's code page comes
// before the names that depend on it.
std::vector<w::Attribute> With(std::vector<w::Attribute> a, const std::vector<w::Attribute>& more) {
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

TEST(TnefReader, NamesAndBytesOfEachAttachment) {
    const std::string stream = w::Stream(With(Head(), {
        // One with its bytes in attAttachData, an 8.3 title and a UTF-16 long name,
        // after properties the reader passes over: a 16-bit one, a named one, a
        // multi-valued one.
        {w::kAttachment, w::kAttachRendData, std::string(14, '\0')},
        {w::kAttachment, w::kAttachTitle, "REPORT~1.XLS" + std::string(1, '\0')},
        {w::kAttachment, w::kAttachData, "PK\x03\x04 data"},
        {w::kAttachment, w::kAttachmentProps,
         w::Props({{w::kI2, 0x0E21, {w::Le32(1)}},
                   {w::kString8, 0x8005, {std::string("x\0", 2)}},
                   {w::kMvString8, 0x3709, {"ab", std::string("cde\0", 4)}},
                   {w::kUnicode, w::kPrAttachLongFilename, {w::Utf16z("報告書.xlsx")}},
                   {w::kLong, w::kPrAttachMethod, {w::Le32(1)}}})},
        // One whose bytes are only PR_ATTACH_DATA_BIN, names in CP932.
        {w::kAttachment, w::kAttachRendData, std::string(14, '\0')},
        {w::kAttachment, w::kAttachmentProps,
         w::Props({{w::kString8, w::kPrAttachFilename, {kSjisShiryou + '\0'}},
                   {w::kBinary, w::kPrAttachData, {"%PDF-1"}},
                   {w::kString8, w::kPrAttachLongFilename, {kSjisShiryou + '\0'}},
                   {w::kString8, w::kPrAttachMimeTag, {std::string("application/pdf\0", 16)}}})},
    }));
    // Names arrive without their closing zero: 報告書.xlsx is 8 UTF-16 units, hence the first 16 of
    // 18 bytes. They come in stream order, title or file name before the long one, so choosing the
    // best is left to the sink. The attach method of 1 yields no event.
    const Events expected = {
        "begin 0",
        "name 0 title cp932 REPORT~1.XLS",
        "name 0 long utf16 " + Shown(w::Utf16z("報告書.xlsx").substr(0, 16)),
        "end 0 [PK\\x03\\x04 data]",
        "begin 1",
        "name 1 file cp932 \\x8e\\x91\\x97\\xbf.pdf",
        "name 1 long cp932 \\x8e\\x91\\x97\\xbf.pdf",
        "name 1 mime cp932 application/pdf",
        "end 1 [%PDF-1]",
        "stream 0 ok",
    };
    EXPECT_EQ(Read(stream), expected);
}

TEST(TnefReader, AttachDataAndBinAreNeverBothGiven) {
    for (const bool data_first : {true, false}) {
        const w::Attribute data{w::kAttachment, w::kAttachData, "first"};
        const w::Attribute props{w::kAttachment, w::kAttachmentProps,
                                 w::Props({{w::kBinary, w::kPrAttachData, {"second"}}})};
        const std::string stream = w::Stream(
            {{w::kAttachment, w::kAttachRendData, ""}, data_first ? data : props,
             data_first ? props : data});
        // Whichever source comes first wins and the later one is passed over without a reset
        // event. An embedded message is treated differently: it replaces bytes already given.
        const Events expected = {"begin 0", data_first ? "end 0 [first]" : "end 0 [second]",
                                 "stream 0 ok"};
        EXPECT_EQ(Read(stream), expected) << data_first;
    }
}

TEST(TnefReader, AttachmentBeginsAtItsFirstAttributeWithoutRendData) {
    const std::string stream =
        w::Stream(With(Head(), {{w::kAttachment, w::kAttachData, ""},
                                {w::kAttachment, w::kAttachTitle, std::string("A.TXT\0", 6)}}));
    // The data attribute opens the attachment although it is empty, and the title that follows
    // joins it and does not open a second one. The message attributes of the head open none.
    const Events expected = {"begin 0", "name 0 title cp932 A.TXT", "end 0 []", "stream 0 ok"};
    EXPECT_EQ(Read(stream), expected);
}

TEST(TnefReader, EmbeddedMessageIsReadAfterItsPlaceholder) {
    // The inner stream has its own signature and code page, and its name in CP932 is read by that
    // code page.
    const std::string inner = w::Stream(
        {w::CodePage(932),
         {w::kAttachment, w::kAttachRendData, ""},
         {w::kAttachment, w::kAttachData, "inner bytes"},
         {w::kAttachment, w::kAttachmentProps,
          w::Props({{w::kString8, w::kPrAttachLongFilename, {kSjisReport + '\0'}}})}});
    const std::string stream = w::Stream(With(Head(), {
        {w::kAttachment, w::kAttachRendData, ""},
        {w::kAttachment, w::kAttachData, "placeholder"},
        {w::kAttachment, w::kAttachmentProps,
         w::Props({{w::kLong, w::kPrAttachMethod, {w::Le32(5)}},
                   {w::kObject, w::kPrAttachData, {w::IidMessage() + inner}},
                   {w::kUnicode, w::kPrDisplayName, {w::Utf16z("Task")}}})},
        {w::kAttachment, w::kAttachRendData, ""},
        {w::kAttachment, w::kAttachData, "after"},
    }));
    // The embedding attachment's bytes are the inner stream, the placeholder
    // dropped; the inner attachment comes after it and ends with its stream.
    const Events expected = {
        "begin 0",
        "reset 0 after [placeholder]",
        "embedded 0 depth 1",
        "begin 1",
        "name 1 long cp932 \\x95\\xf1\\x8d\\x90\\x8f\\x91.xls",
        "end 1 [inner bytes]",
        "stream 1 ok",
        "name 0 display utf16 T\\x00a\\x00s\\x00k\\x00",
        "end 0 [" + Shown(inner) + "]",
        "begin 2",
        "end 2 [after]",
        "stream 0 ok",
    };
    // Attachment numbers run on across depths: the inner one is 1 and the next outer one is 2. The
    // display name follows the inner stream's end because its property comes after the object. The
    // interface identifier put before the inner stream is not part of the bytes shown for
    // attachment 0.
    EXPECT_EQ(Read(stream), expected);
}

TEST(TnefReader, EmbeddedMessagesNestOnlyToTheBound) {
    std::string stream = w::Stream({{w::kAttachment, w::kAttachData, "leaf"}});
    // Wraps the leaf once more than the bound allows. With a bound of 2 that makes 3 wrappings and
    // 4 streams, of which the outer and 2 embedded ones are read.
    for (int i = 0; i < tnef::kMaxNesting + 1; ++i)
        stream = w::Stream({{w::kAttachment, w::kAttachmentProps,
                             w::Props({{w::kObject, w::kPrAttachData, {w::IidMessage() + stream}}})}});
    const Events events = Read(stream);
    int embedded = 0, streams = 0;
    for (const std::string& e : events) {
        // The bool adds 1 for a match and 0 otherwise.
        embedded += e.starts_with("embedded ");
        streams += e.starts_with("stream ");
    }
    EXPECT_EQ(embedded, tnef::kMaxNesting);
    EXPECT_EQ(streams, tnef::kMaxNesting + 1);
    // Reaching the bound is not damage: the stream too deep to open is left unread and the outer
    // one still ends well.
    EXPECT_EQ(events.back(), "stream 0 ok");
}

TEST(TnefReader, DamagedStreamsKeepWhatCameBefore) {
    const std::vector<w::Attribute> first = {
        {w::kAttachment, w::kAttachRendData, ""},
        {w::kAttachment, w::kAttachData, "one"},
        {w::kAttachment, w::kAttachTitle, std::string("ONE.TXT\0", 8)}};
    const std::string good = w::Stream(first);
    std::string wrong_signature = good;
    // The second byte belongs to the signature, so the reader stops at offset 0 and reports no
    // attachment.
    wrong_signature[1] = 'X';

    // The title's length runs past the end.
    std::vector<w::Attribute> past = first;
    past.push_back({w::kAttachment, w::kAttachRendData, ""});
    past.push_back({w::kAttachment, w::kAttachData, "tw"});
    // The data attribute just added holds 2 bytes but its header claims 100.
    past.back().length = 100;
    const std::string length_past = w::Stream(past);
    // Counts back over the checksum (2), the data (2) and the header (9: level, tag and length) to
    // the attribute's start. The stream is 74 bytes long, which gives 61.
    const std::size_t past_at = length_past.size() - 2 - 2 - 9;

    std::vector<w::Attribute> checksum = first;
    checksum[2].bad_checksum = true;
    // Back over the checksum, the 8 bytes of the title and the header: 50 - 19 = 31.
    const std::size_t title_at = good.size() - 2 - 8 - 9;

    // Drops the checksum and the title's last byte. The header's length now reaches past the end,
    // so this counts as a length error and not as a truncation.
    const std::string cut = good.substr(0, good.size() - 3);  // inside the title
    // Three of a header's nine bytes.
    const std::string cut_header = good + std::string("\x02\x02\x90", 3);
    // A newline cannot start an attribute, so the offset is where it stands, 50, whereas the cut
    // header is reported at the end of the bytes, 53.
    const std::string garbage = good + "\n";

    struct Case {
        const char* what;
        std::string stream;
        Events expected;
    };
    // An attachment ends as cut when the stream breaks off before its next attribute is complete.
    // With a bad checksum it ends whole, and the title is still given. A name is reported once its
    // value is complete, even if its checksum is missing, but a value cut short gives no name.
    const std::vector<Case> cases = {
        {"wrong signature", wrong_signature, {"stream 0 bad signature at 0"}},
        {"short of a signature", good.substr(0, 2), {"stream 0 truncated at 2"}},
        // The data runs on to the end: the checksum the writer put after it too.
        {"length past end", length_past,
         {"begin 0", "name 0 title cp0 ONE.TXT", "end 0 [one]", "begin 1",
          "end 1 cut [tw" + Shown(w::Le16('t' + 'w')) + "]",
          "stream 0 length past end at " + std::to_string(past_at)}},
        {"bad checksum", w::Stream(checksum),
         {"begin 0", "name 0 title cp0 ONE.TXT", "end 0 [one]",
          "stream 0 bad checksum at " + std::to_string(title_at)}},
        {"cut in an attribute", cut,
         {"begin 0", "end 0 cut [one]",
          "stream 0 length past end at " + std::to_string(title_at)}},
        {"cut in a header", cut_header,
         {"begin 0", "name 0 title cp0 ONE.TXT", "end 0 cut [one]",
          "stream 0 truncated at " + std::to_string(cut_header.size())}},
        {"cut in a checksum", good.substr(0, good.size() - 1),
         {"begin 0", "name 0 title cp0 ONE.TXT", "end 0 cut [one]",
          "stream 0 truncated at " + std::to_string(good.size() - 1)}},
        {"no attribute after the last", garbage,
         {"begin 0", "name 0 title cp0 ONE.TXT", "end 0 cut [one]",
          "stream 0 truncated at " + std::to_string(good.size())}},
    };
    for (const Case& c : cases) EXPECT_EQ(Read(c.stream), c.expected) << c.what;
}

TEST(TnefReader, AttachmentsPastTheBoundStopTheStream) {
    std::vector<w::Attribute> many(tnef::kMaxAttachments + 1, {w::kAttachment, w::kAttachRendData, ""});
    const std::string stream = w::Stream(many);
    // A single pass in one chunk, not the three of Read.
    const Events events = ReadInChunks(stream, stream.size());
    // A begin and an end for each attachment up to the bound, then the stream's own line. The one
    // past the bound gets neither.
    ASSERT_EQ(events.size(), 2u * tnef::kMaxAttachments + 1);
    // The signature and key take 6 bytes, and an attribute without data takes 11: a header of 9
    // and a checksum of 2. The offset is thus the start of the first attachment too many.
    EXPECT_EQ(events.back(), "stream 0 too many at " + std::to_string(6 + 11 * tnef::kMaxAttachments));
}

TEST(TnefReader, LongNamesAreDropped) {
    const std::string stream = w::Stream({
        {w::kAttachment, w::kAttachTitle, std::string(tnef::kMaxSmallValue + 1, 'a')},
        {w::kAttachment, w::kAttachmentProps,
         w::Props({{w::kString8, w::kPrAttachLongFilename, {std::string(tnef::kMaxSmallValue + 1, 'b')}},
                   {w::kString8, w::kPrAttachFilename, {std::string(tnef::kMaxSmallValue, 'c')}}})}});
    const Events events = Read(stream);
    // Begin, one name, end and stream. The title and the long name are one byte over the limit and
    // leave no event, while the file name of exactly the limit is kept.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1], "name 0 file cp0 " + std::string(tnef::kMaxSmallValue, 'c'));
}

}  // namespace
}  // namespace mervola
