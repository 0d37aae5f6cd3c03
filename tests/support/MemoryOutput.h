// Output folders for tests: one in memory, and fault doubles that refuse the
// Nth create or the Nth write (counted over the whole folder, from 1).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mail/OutputFolder.h"

namespace mervola::test {

class MemoryOutput : public OutputFolder {
public:
    // 0: never.
    int fail_create_at = 0;
    int fail_write_at = 0;
    int fail_close_at = 0;
    int failure_number = 28;  // ENOSPC on Linux; any OS number will do

    std::unique_ptr<PartFile> Begin() override;
    void Name(PartFile& file, const std::string& file_name) override;
    void Discard(PartFile& file) noexcept override;

    // Named files, in the order they were named.
    std::vector<std::pair<std::string, std::string>> named;
    int discarded = 0;

    static const std::string& Bytes(const PartFile& file);

private:
    friend class MemoryPartFile;
    int creates_ = 0;
    int writes_ = 0;
    int closes_ = 0;
};

}  // namespace mervola::test
