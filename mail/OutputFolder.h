// Where attachments are written: each one into a file of its own under a
// temporary name, which gets its final name once the part has ended. So a run
// that is stopped or killed never leaves a cut file under a final name, and
// the names can be given in the mails' order while the bytes are written in
// any order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace mervola {

// Thrown by a write or a read watch when the run is stopping: not a failure of the part, so
// no handler of the scan takes it; it ends the scan of the mail.
struct ScanCancelled {};

// The bytes of one attachment.
class PartFile {
public:
    // The most Room may be asked for.
    static constexpr std::size_t kMaxRoom = 8192;

    virtual ~PartFile() = default;
    // Throws Failure.
    virtual void Write(const char* data, std::size_t size) = 0;
    // Room for up to size bytes (at most kMaxRoom), for a decoder to write
    // into in place; Filled(n) then appends the first n of them, and no other
    // call comes between the two. A file with a buffer of its own lends that
    // one, which saves a copy; the default lends a scratch buffer and writes
    // it. Throw as Write does.
    virtual char* Room(std::size_t size);
    virtual void Filled(std::size_t n) {
        if (n > 0) Write(scratch_.get(), n);
    }
    // Flushes what is buffered and closes; throws Failure.
    virtual void Close() = 0;
    // The same, ignoring failures (a failure is being handled).
    virtual void CloseQuietly() noexcept = 0;

private:
    std::unique_ptr<char[]> scratch_;
};

inline char* PartFile::Room(std::size_t) {
    if (!scratch_) scratch_ = std::make_unique_for_overwrite<char[]>(kMaxRoom);
    return scratch_.get();
}

class OutputFolder {
public:
    virtual ~OutputFolder() = default;
    // A new, empty file for the next attachment. Throws Failure.
    virtual std::unique_ptr<PartFile> Begin() = 0;
    // Gives a closed file its final name in the folder (without folder),
    // replacing an older file of that name. Failure 52 for a name the file
    // system refuses; the file then keeps its temporary name.
    virtual void Name(PartFile& file, const std::string& file_name) = 0;
    // Removes a file that will get no name.
    virtual void Discard(PartFile& file) noexcept = 0;
    // The length of a closed file, as its writes left it; -1 when not known.
    virtual std::int64_t Length(const PartFile&) const { return -1; }
    // Names the file as Name does where the name is free and Unname can take
    // it back as if it was never given; else false, with no name changed
    // (Name may still give it this one).
    virtual bool NameIfFree(PartFile&, const std::string&) { return false; }
    // Removes a file NameIfFree named.
    virtual void Unname(const std::string&) noexcept {}
    // The run is stopping: from now on writes may throw ScanCancelled.
    virtual void Cancel() noexcept {}
};

}  // namespace mervola
