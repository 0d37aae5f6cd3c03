/*
 * Keeps output files in memory and makes a chosen create, write or close fail. The counters live
 * in the folder, so a failure point counts calls over all its files together; each file refers
 * back to the folder, which must outlive it.
 */
#include "tests/support/MemoryOutput.h"

#include "platform/Failure.h"

namespace mervola::test {

class MemoryPartFile final : public PartFile {
public:
    explicit MemoryPartFile(MemoryOutput& folder) : folder_(folder) {}
    void Write(const char* data, std::size_t size) override {
        // Throws before the append, so the failed write leaves no bytes.
        if (++folder_.writes_ == folder_.fail_write_at) throw Failure(folder_.failure_number);
        bytes.append(data, size);
    }
    void Close() override {
        if (++folder_.closes_ == folder_.fail_close_at) throw Failure(folder_.failure_number);
    }
    void CloseQuietly() noexcept override {}

    std::string bytes;

private:
    MemoryOutput& folder_;
};

std::unique_ptr<PartFile> MemoryOutput::Begin() {
    if (++creates_ == fail_create_at) throw Failure(failure_number);
    return std::make_unique<MemoryPartFile>(*this);
}

void MemoryOutput::Name(PartFile& file, const std::string& file_name) {
    // The cast holds only for a file that Begin made.
    named.emplace_back(file_name, static_cast<MemoryPartFile&>(file).bytes);
}

void MemoryOutput::Discard(PartFile&) noexcept { ++discarded; }

const std::string& MemoryOutput::Bytes(const PartFile& file) {
    return static_cast<const MemoryPartFile&>(file).bytes;
}

}  // namespace mervola::test
