// What the scan of one mail hands back, in the mail's order: messages with
// their codes, the base64 parts with their bytes, and the notices that the
// window shows as boxes.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "mail/OutputFolder.h"
#include "mail/ReportCode.h"
#include "platform/Failure.h"

namespace mervola {

// A base64 part once its body has ended. Its name is given where the mails
// are committed in order: the counter, the untitled number and the fallback
// depend on the parts and mails before it.
struct PartResult {
    std::string head;        // the message up to the name: prefix + "(line)->"
    std::string name;        // from the headers, BareFileName applied; unused when untitled
    std::string extension;   // with its ".", or empty
    bool untitled = false;   // the part had no name
    std::string type;        // Content-Type, for the untitled name's extension
    std::unique_ptr<PartFile> file;  // null when it could not be created
    std::optional<Failure> create_failure;  // why it could not
    std::string ending;      // "ok!", "found abnormal chr in base64!", "(不明エラー)*6", ...
    ReportCode code = code::kOkPadOrEmpty;
    // The output refused a create, a write or a close (a full disk): listed at
    // every report level, never only in the log.
    bool output_failed = false;
};

// Gives the part a new file of output; one that cannot be created ends the
// part with code 42 (its failure kept for the line), listed at every level.
inline void BeginPartFile(OutputFolder& output, PartResult& part) {
    try {
        part.file = output.Begin();
    } catch (const Failure& e) {
        part.create_failure = e;
        part.code = code::kUnexpected;
        part.output_failed = true;
    }
}

class ScanSink {
public:
    virtual void Report(const std::string& message, ReportCode code) = 0;
    // Takes the part and reports it; returns the code it ended with: its own,
    // or the code of a failure to give it a file name (32, 42), which ends the
    // walk of this mail.
    virtual ReportCode Part(PartResult&& part) = 0;
    // A box in the middle of a run (a single-part base64 mail).
    virtual void Notice(const std::string& text) = 0;

protected:
    ~ScanSink() = default;
};

}  // namespace mervola
