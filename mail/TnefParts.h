// The attachments inside a winmail.dat part (application/ms-tnef), in the
// extended mode. The part itself is written as any part; every byte written
// to its file is also read as a TNEF stream, and each attachment inside gets
// a file of its own from the output folder. Once the part's own result has
// gone to the sink, HandOver gives one result per attachment, with the part's
// head, its decoded name and the ending "ok!(TNEF)", so that the commit names
// and counts them as it does any part; then a line per damage of the stream.
//
// A caller that writes a part:
//     std::optional<TnefParts> tnef;
//     if (options.tnef && TnefParts::Carries(part)) tnef.emplace(output, part);
//     PartFile& target = tnef ? tnef->Wrap(file) : file;
//     ... decode the body into target, close it ...
//     ReportCode code = sink.Part(std::move(part));
//     if (tnef) code = tnef->HandOver(sink, code);
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codec/TnefReader.h"
#include "mail/OutputFolder.h"
#include "mail/ScanSink.h"

namespace mervola {

// The damage texts ("TNEF checksum error!(offset 123)"); empty for none.
std::string TnefDamageText(const tnef::Ending& ending);

class TnefParts final : tnef::Sink {
public:
    // Whether a part named so (name and extension as NamePart gives them)
    // carries a TNEF stream: its type is application/ms-tnef or
    // application/vnd.ms-tnef, or it is winmail.dat (any case) of no type,
    // application/octet-stream or application/unknown.
    static bool Carries(const PartResult& part);

    // Takes the part's head; the attachments' files come from output.
    TnefParts(OutputFolder& output, const PartResult& part);
    ~TnefParts();
    TnefParts(const TnefParts&) = delete;
    TnefParts& operator=(const TnefParts&) = delete;

    // The part's file, through which its bytes are written and read.
    PartFile& Wrap(PartFile& file);

    // After the part's own result went to sink (part_code is what sink.Part
    // returned): hands over the attachments and reports the damage. Returns
    // part_code, or the code of a failure to name an attachment (32, 42),
    // which ends the mail's walk as it would after any part.
    ReportCode HandOver(ScanSink& sink, ReportCode part_code);

private:
    class Tee;
    struct Slot {
        PartResult result;
        std::optional<std::string> names[tnef::kNameKinds];  // by tnef::NameKind
        bool cut = false;
        bool failed = false;  // the output refused a write or the close
    };

    void AttachmentBegin(int index) override;
    void AttachmentData(int index, const char* data, std::size_t size) override;
    void AttachmentDataReset(int index) override;
    void AttachmentName(int index, tnef::NameKind kind, std::string_view bytes,
                        tnef::NameText text) override;
    void EmbeddedMessage(int, int) override {}
    void AttachmentEnd(int index, bool whole) override;
    void StreamEnd(int depth, const tnef::Ending& ending) override;

    void Create(Slot& slot);
    template <class Call>
    void Output(Slot& slot, Call&& call);

    OutputFolder& output_;
    std::string head_;
    tnef::Reader reader_;
    std::unique_ptr<Tee> tee_;
    std::vector<Slot> slots_;
    std::vector<std::string> damage_;
};

}  // namespace mervola
