/*
 * Copies the bytes of a TNEF part to the part's file and to a tnef::Reader, and collects the
 * attachments the reader finds, each in a slot with its own output file and PartResult. Wrap comes
 * before the part is written; HandOver comes after, finishes the reader and passes the slots to
 * the sink in order. A Failure while writing one attachment stays in its slot, so the part and the
 * other attachments go on.
 */
#include "mail/TnefParts.h"

#include "mail/PartName.h"
#include "mail/WritePart.h"
#include "names/CodePage.h"
#include "platform/Failure.h"
#include "text/TextUtil.h"

namespace mervola {

namespace {

constexpr const char* kTnefOk = "ok!(TNEF)";

// The order in which a name is chosen.
constexpr tnef::NameKind kNameOrder[] = {tnef::NameKind::LongFileName, tnef::NameKind::Title,
                                         tnef::NameKind::FileName, tnef::NameKind::DisplayName};

std::string At(const tnef::Ending& e) { return "!(offset " + std::to_string(e.offset) + ")"; }

}  // namespace

// Empty text means no damage, and StreamEnd relies on that. A length error at offset 120 reads
// "TNEF attribute over data end!(offset 120)".
std::string TnefDamageText(const tnef::Ending& e) {
    using K = tnef::Ending::Kind;
    switch (e.kind) {
        case K::Ok: return {};
        case K::BadSignature: return "not found TNEF signature!";
        case K::LengthPastEnd: return "TNEF attribute over data end" + At(e);
        case K::BadChecksum: return "TNEF checksum error" + At(e);
        case K::Truncated: return "TNEF data cut" + At(e);
        case K::TooManyAttachments:
            return "TNEF attachments over " + std::to_string(tnef::kMaxAttachments) + At(e);
    }
    return {};
}

// The part's file: what is written reaches the file first, then the reader.
class TnefParts::Tee final : public PartFile {
public:
    Tee(PartFile& file, tnef::Reader& reader) : file_(file), reader_(reader) {}
    // If the file's Write throws, the reader does not get these bytes.
    void Write(const char* data, std::size_t size) override {
        file_.Write(data, size);
        reader_.Feed(data, size);
    }
    // Filled is given only a count, so the pointer is kept here; a Filled call must follow the
    // Room call whose space it reports.
    char* Room(std::size_t size) override { return room_ = file_.Room(size); }
    void Filled(std::size_t n) override {
        // The room is the file's until Filled: read it before.
        reader_.Feed(room_, n);
        file_.Filled(n);
    }
    void Close() override { file_.Close(); }
    void CloseQuietly() noexcept override { file_.CloseQuietly(); }

private:
    PartFile& file_;
    tnef::Reader& reader_;
    char* room_ = nullptr;
};

// A TNEF type is enough by itself. The name "winmail.dat", in any case, counts only with a missing
// or generic type: with image/png it does not.
bool TnefParts::Carries(const PartResult& part) {
    const std::string type = AsciiLower(part.type);
    if (type == "application/ms-tnef" || type == "application/vnd.ms-tnef") return true;
    return !part.untitled && EqualsNoCase(part.name + part.extension, "winmail.dat") &&
           (type.empty() || type == "application/octet-stream" || type == "application/unknown");
}

TnefParts::TnefParts(OutputFolder& output, const PartResult& part)
    : output_(output), head_(part.head), reader_(*this) {}

// Slots still here were not handed to the sink, so nobody else will deal with their files.
TnefParts::~TnefParts() {
    for (Slot& s : slots_)
        if (s.result.file) output_.Discard(*s.result.file);
}

// The Tee holds a reference to file, which must therefore outlive the writing. A set tee_ also
// tells HandOver that there is something to finish.
PartFile& TnefParts::Wrap(PartFile& file) {
    tee_ = std::make_unique<Tee>(file, reader_);
    return *tee_;
}

// Runs call on the slot's file, if it has one. The first Failure closes the file and sets failed,
// which turns later calls for this slot into no-ops and keeps the first error's text; the file
// object stays in the slot.
template <class Call>
void TnefParts::Output(Slot& slot, Call&& call) {
    if (!slot.result.file || slot.failed) return;
    try {
        call(*slot.result.file);
    } catch (const Failure& e) {
        slot.result.file->CloseQuietly();
        slot.failed = true;
        slot.result.output_failed = true;
        slot.result.ending = "(不明エラー)*" + std::to_string(e.Number());
        slot.result.code = code::kUnexpected;
    }
}

void TnefParts::Create(Slot& slot) { BeginPartFile(output_, slot.result); }

// The reader numbers the attachments in the order they begin: a slot's index is its number.
void TnefParts::AttachmentBegin(int) {
    Slot& slot = slots_.emplace_back();
    slot.result.head = head_;
    slot.result.ending = kTnefOk;
    slot.result.code = code::kOkPadOrEmpty;
    Create(slot);
}

void TnefParts::AttachmentData(int index, const char* data, std::size_t size) {
    Output(slots_[index], [&](PartFile& f) { f.Write(data, size); });
}

// Drops what was written so far and starts again with an empty file. The old file is closed before
// it is discarded.
void TnefParts::AttachmentDataReset(int index) {
    Slot& slot = slots_[index];
    if (slot.result.file) {
        slot.result.file->CloseQuietly();
        output_.Discard(*slot.result.file);
        slot.result.file.reset();
    }
    if (slot.failed || slot.result.create_failure) return;  // the first refusal stands
    Create(slot);
}

// Keeps the first readable, non-empty name of each kind. One that cannot be decoded leaves the
// entry unset, so a later one of the same kind can still fill it.
void TnefParts::AttachmentName(int index, tnef::NameKind kind, std::string_view bytes,
                               tnef::NameText text) {
    std::optional<std::string>& name = slots_[index].names[static_cast<int>(kind)];
    if (name) return;
    std::optional<std::string> read = text.utf16 ? ReadUtf16Le(bytes) : ReadCodePage(text.code_page, bytes);
    if (read && !read->empty()) name = std::move(read);
}

// The name is chosen only here, so the order in which the names arrived does not matter. With no
// LongFileName, Title "Plan.doc" wins over FileName "PLAN~1.DOC".
void TnefParts::AttachmentEnd(int index, bool whole) {
    Slot& slot = slots_[index];
    Output(slot, [](PartFile& f) { f.Close(); });
    // Only marks the slot; the reason is filled in by StreamEnd.
    slot.cut = !whole;
    std::string name;
    for (const tnef::NameKind kind : kNameOrder) {
        if (const auto& n = slot.names[static_cast<int>(kind)]) {
            name = *n;
            break;
        }
    }
    const auto& tag = slot.names[static_cast<int>(tnef::NameKind::MimeTag)];
    NamePart(slot.result, ReplaceForbidden(name), tag.value_or(std::string()));
}

void TnefParts::StreamEnd(int, const tnef::Ending& ending) {
    const std::string text = TnefDamageText(ending);
    if (text.empty()) return;
    damage_.push_back(text);
    // The attachments this stream stopped in end with what stopped it.
    for (Slot& slot : slots_) {
        if (!slot.cut || slot.failed) continue;
        // Cleared so that a later StreamEnd does not replace this reason with its own.
        slot.cut = false;
        slot.result.ending = text;
        slot.result.code = code::kTnefDamaged;
    }
}

ReportCode TnefParts::HandOver(ScanSink& sink, ReportCode part_code) {
    if (!tee_) return part_code;  // the part got no file: nothing was read
    // Must come before the slots are read, as the reader's callbacks fill them and damage_.
    reader_.Finish();
    ReportCode result = part_code;
    std::size_t i = 0;
    for (; i < slots_.size() && result == part_code; ++i) {
        PartResult& part = slots_[i].result;
        // Read before the move, to compare with the code the sink returns.
        const ReportCode own = part.code;
        const ReportCode given = sink.Part(std::move(part));
        if (given != own) result = given;  // a name could not be given: the walk ends
    }
    if (result == part_code)
        for (const std::string& text : damage_) sink.Report(head_ + text, code::kTnefDamaged);
    // With three slots and the second answered by 32 instead of its own 0, i is 2: two are erased,
    // and the destructor discards the third's file.
    slots_.erase(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(i));
    return result;
}

}  // namespace mervola
