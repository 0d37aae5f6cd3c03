// Where a mail's bytes come from: a file, or a buffer in memory (tests, fuzzing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/RawFile.h"

namespace mervola {

class MailSource {
public:
    virtual ~MailSource() = default;
    // Up to size bytes; 0 at the end. Throws Failure.
    virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

// A mail file, opened at once (throws Failure with the OS's number).
class FileSource final : public MailSource {
public:
    explicit FileSource(const std::string& path) { file_.Open(path); }
    std::size_t Read(char* buffer, std::size_t size) override { return file_.Read(buffer, size); }
    // As the open found it; -1 when unknown.
    std::int64_t Length() const { return file_.Length(); }

private:
    InputFile file_;
};

// Bytes held by the caller, which keeps them alive while they are read.
class MemorySource final : public MailSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::size_t Read(char* buffer, std::size_t size) override;

private:
    std::string_view bytes_;
};

}  // namespace mervola
