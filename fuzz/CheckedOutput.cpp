/*
 * Plays the output folder for the fuzz targets without storing contents, keeping just counts,
 * states and names. A file from Begin must be closed before Name takes it, while Discard takes it
 * open or closed. A broken rule traps through Require; an overlong name throws Failure instead,
 * which a caller can catch.
 */
#include "fuzz/CheckedOutput.h"

#include "fuzz/FuzzCheck.h"
#include "platform/Failure.h"

namespace mervola::fuzz {

namespace {

// The longest name in bytes that common file systems take.
constexpr std::size_t kLongestName = 255;

}  // namespace

class CheckedFile final : public PartFile {
public:
    void Write(const char*, std::size_t size) override {
        Require(!closed_ && !settled, "write after close or settle");
        bytes += size;
    }
    void Close() override {
        Require(!closed_, "file closed twice");
        closed_ = true;
    }
    // Unlike Close, this may follow an earlier close; a later Write still traps.
    void CloseQuietly() noexcept override { closed_ = true; }

    bool Closed() const { return closed_; }
    std::size_t bytes = 0;
    bool settled = false;

private:
    bool closed_ = false;
};

bool StaysInFolder(const std::string& file_name) {
    if (file_name.empty() || file_name == "." || file_name == "..") return false;
    for (const char c : file_name) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fail the test
        // against 0x20.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    }
    return true;
}

std::unique_ptr<PartFile> CheckedOutput::Begin() {
    ++begun_;
    return std::make_unique<CheckedFile>();
}

void CheckedOutput::Name(PartFile& file, const std::string& file_name) {
    auto& f = static_cast<CheckedFile&>(file);
    Require(!f.settled, "file named after it was named or discarded", file_name);
    Require(f.Closed(), "file named before it was closed", file_name);
    Require(StaysInFolder(file_name), "name leaves the output folder", file_name);
    Require(IsUtf8(file_name), "name is not UTF-8", file_name);
    // Thrown before the name is stored or the file settled, so the file can still be named again
    // or discarded: 255 bytes pass, 256 throw.
    if (file_name.size() > kLongestName) throw Failure(kFailBadFileName, "name too long");
    Require(names_.insert(file_name).second, "name given twice in one run", file_name);
    f.settled = true;
    ++settled_;
}

void CheckedOutput::Discard(PartFile& file) noexcept {
    auto& f = static_cast<CheckedFile&>(file);
    Require(!f.settled, "file discarded after it was named or discarded");
    f.settled = true;
    ++settled_;
}

void CheckedOutput::RequireAllSettled() const {
    // Equal counts are enough, because settling a file twice traps.
    Require(settled_ == begun_, "a file was neither named nor discarded");
}

}  // namespace mervola::fuzz
