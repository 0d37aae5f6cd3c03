// An output folder in memory that watches what the scan and the commit do
// with it: every name stays inside the folder and is given once, every file
// is named or discarded exactly once, and names a file system would refuse
// for their length are refused, so that the fallback is taken as in a run.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "mail/OutputFolder.h"

namespace mervola::fuzz {

class CheckedOutput final : public OutputFolder {
public:
    std::unique_ptr<PartFile> Begin() override;
    void Name(PartFile& file, const std::string& file_name) override;
    void Discard(PartFile& file) noexcept override;

    // Traps unless every file begun was named or discarded.
    void RequireAllSettled() const;

private:
    friend class CheckedFile;
    int begun_ = 0;
    int settled_ = 0;
    std::set<std::string> names_;
};

// Whether a name, put after the folder and a separator, stays in the folder:
// not empty, not "." or "..", no separator, no drive colon, no NUL or control.
bool StaysInFolder(const std::string& file_name);

}  // namespace mervola::fuzz
