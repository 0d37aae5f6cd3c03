// A decoded attached message held in memory until it would grow past its
// bound, then moved into a new file of the output folder and continued there.
// The memory it holds never exceeds the bound.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "mail/OutputFolder.h"

namespace mervola {

class SpillFile final : public PartFile {
public:
    SpillFile(OutputFolder& output, std::size_t bound) : output_(output), bound_(bound) {}

    // Throws Failure.
    void Write(const char* data, std::size_t size) override;
    void Close() override;
    void CloseQuietly() noexcept override;

    // What is held while no file was begun.
    const std::string& Held() const { return held_; }
    std::unique_ptr<PartFile> TakeFile() { return std::move(file_); }

private:
    OutputFolder& output_;
    std::size_t bound_;
    std::string held_;
    std::unique_ptr<PartFile> file_;
};

}  // namespace mervola
