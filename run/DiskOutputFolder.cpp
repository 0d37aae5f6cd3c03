#include "run/DiskOutputFolder.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "platform/ByteWriter.h"
#include "platform/Failure.h"
#include "platform/Folder.h"
#include "platform/HeldFolder.h"
#include "platform/RawFile.h"
#include "platform/System.h"

namespace mervola {

namespace {

static_assert(PartFile::kMaxRoom <= ByteWriter::kMaxRoom, "a part's room fits the writer's");

constexpr std::string_view kTempPrefix = ".mervola-";
constexpr std::string_view kTempSuffix = ".part";

// Unnamed files stay open until the commit names them; past this many at once
// the next ones get temporary names, so that a mail of thousands of parts in
// flight never runs the process out of file handles.
constexpr std::int64_t kMostUnnamedOpen = 256;
// What the process keeps open besides: standard streams, the log, the folder
// and its lock, the window's own, and per worker a mail and the file it writes.
constexpr std::int64_t kOtherFilesOpen = 64;
constexpr std::int64_t kFilesOpenPerWorker = 2;

// At most as many as the process's bound leaves room for.
int MostUnnamedOpen(int workers) {
    const std::int64_t room = sys::RaiseOpenFileLimit() - kOtherFilesOpen -
                              kFilesOpenPerWorker * std::max(workers, 1);
    return static_cast<int>(std::clamp<std::int64_t>(room, 0, kMostUnnamedOpen));
}

// A temporary file that cannot be removed is left behind at worst; the next
// run removes it.
void RemoveQuietly(const HeldFolder& folder, const std::string& name) noexcept {
    try {
        folder::RemoveFile(folder, name);
    } catch (...) {
    }
}

std::string RunTag() {
    std::random_device seed;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    std::mt19937_64 mix(seed() ^ static_cast<std::uint64_t>(now));
    constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string tag;
    for (int i = 0; i < 8; ++i) tag += kDigits[mix() % 36];
    return tag;
}

}  // namespace

// A part's file: unnamed until the commit names it where the file system has
// such files (nothing of it is left should the run be killed), else under a
// temporary name that the commit renames.
class DiskOutputFolder::DiskPartFile final : public PartFile {
public:
    DiskPartFile(const HeldFolder& folder, const std::atomic<bool>& cancelled)
        : folder_(folder), cancelled_(cancelled) {}
    // A file that got no name is never left behind, whatever ended its part.
    ~DiskPartFile() override { Remove(); }

    // False where there are no unnamed files.
    bool CreateUnnamed(std::atomic<int>& unnamed_open) {
        if (!out_.CreateUnnamed(folder_)) return false;
        unnamed_open_ = &unnamed_open;
        return true;
    }
    void CreateTemporary(std::string name) {
        name_ = std::move(name);
        out_.Create(folder_, name_, CreateMode::kNew);
    }

    void Write(const char* data, std::size_t size) override {
        if (cancelled_.load(std::memory_order_relaxed)) throw ScanCancelled{};
        out_.Write(data, size);
    }
    char* Room(std::size_t size) override {
        if (cancelled_.load(std::memory_order_relaxed)) throw ScanCancelled{};
        return out_.Room(size);
    }
    void Filled(std::size_t n) override { out_.Filled(n); }
    void Close() override {
        if (Unnamed()) {
            out_.Finish();
        } else {
            out_.Close();
        }
    }
    void CloseQuietly() noexcept override {
        if (Unnamed()) {
            try {
                out_.Finish();
            } catch (...) {
            }
        } else {
            out_.CloseQuietly();
        }
    }

    bool Unnamed() const { return unnamed_open_ != nullptr; }
    const std::string& Name() const { return name_; }
    std::int64_t Written() const { return out_.Written(); }

    // The file's first name. Throws as OutputFile::LinkTo; the file then
    // stays as it was.
    // Its bytes were written and flushed at Close; on the file systems that
    // have unnamed files a close reports nothing more.
    void Link(const std::string& name) {
        out_.LinkTo(folder_, name);
        name_ = name;
        ReleaseUnnamed();
    }
    void Named() { named_ = true; }
    void Remove() noexcept {
        if (named_) return;
        out_.CloseQuietly();
        if (Unnamed()) {
            ReleaseUnnamed();  // gone with its handle
        } else if (!name_.empty()) {
            RemoveQuietly(folder_, name_);
        }
        named_ = true;  // nothing left to remove
    }

private:
    void ReleaseUnnamed() noexcept {
        out_.CloseQuietly();  // it has a name now, or is gone
        unnamed_open_->fetch_sub(1, std::memory_order_relaxed);
        unnamed_open_ = nullptr;
    }

    const HeldFolder& folder_;
    const std::atomic<bool>& cancelled_;
    ByteWriter out_;
    std::string name_;  // empty while unnamed
    std::atomic<int>* unnamed_open_ = nullptr;  // counts this file while it is unnamed
    bool named_ = false;
};

DiskOutputFolder::DiskOutputFolder(const std::string& folder, int workers)
    : run_tag_(RunTag()), most_unnamed_open_(MostUnnamedOpen(workers)) {
    folder_.Open(folder);
}

DiskOutputFolder::~DiskOutputFolder() = default;

std::string DiskOutputFolder::TemporaryName() {
    const std::uint64_t n = next_.fetch_add(1, std::memory_order_relaxed);
    return std::string(kTempPrefix) + run_tag_ + "-" + std::to_string(n) + std::string(kTempSuffix);
}

// Unnamed files are used only where one can be made and then named here.
bool DiskOutputFolder::HasUnnamedFiles() {
    std::call_once(probed_, [&] {
        ByteWriter probe;
        if (!probe.CreateUnnamed(folder_)) return;
        const std::string name = TemporaryName();
        try {
            probe.LinkTo(folder_, name);
        } catch (const Failure&) {
            return;
        }
        probe.CloseQuietly();
        RemoveQuietly(folder_, name);
        unnamed_ = true;
    });
    return unnamed_;
}

std::unique_ptr<PartFile> DiskOutputFolder::Begin() {
    auto file = std::make_unique<DiskPartFile>(folder_, cancelled_);
    if (HasUnnamedFiles()) {
        if (unnamed_open_.fetch_add(1, std::memory_order_relaxed) < most_unnamed_open_ &&
            file->CreateUnnamed(unnamed_open_))
            return file;
        unnamed_open_.fetch_sub(1, std::memory_order_relaxed);
    }
    file->CreateTemporary(TemporaryName());
    return file;
}

void DiskOutputFolder::Name(PartFile& file, const std::string& file_name) {
    if (NameIfFree(file, file_name)) return;
    // An older file of that name is replaced as it is for a named file.
    auto& disk = static_cast<DiskPartFile&>(file);
    folder::ReplaceFile(folder_, disk.Name(), file_name);
    disk.Named();
}

bool DiskOutputFolder::NameIfFree(PartFile& file, const std::string& file_name) {
    auto& disk = static_cast<DiskPartFile&>(file);
    if (!disk.Unnamed()) return false;
    try {
        disk.Link(file_name);
    } catch (const Failure& e) {
        if (!sys::IsExistsError(e.Number())) throw;
        disk.Link(TemporaryName());
        return false;
    }
    disk.Named();
    return true;
}

void DiskOutputFolder::Unname(const std::string& file_name) noexcept {
    RemoveQuietly(folder_, file_name);
}

void DiskOutputFolder::Discard(PartFile& file) noexcept {
    static_cast<DiskPartFile&>(file).Remove();
}

// The file was made empty, so what its writes took is all it holds.
std::int64_t DiskOutputFolder::Length(const PartFile& file) const {
    return static_cast<const DiskPartFile&>(file).Written();
}

// Its name holds no "_" and is no temporary name, so neither the size check
// nor the removal of leftovers takes it.
bool DiskOutputFolder::Lock() { return folder_.Lock(".mervola.lock"); }

void DiskOutputFolder::RemoveLeftovers() {
    const std::string pattern = std::string(kTempPrefix) + "*" + std::string(kTempSuffix);
    // A folder that cannot be listed lists nothing, and says so when the run writes into it.
    for (const std::string& name : folder::ListFiles(folder_, pattern)) RemoveQuietly(folder_, name);
}

// A temporary name: should the run be killed meanwhile, the next removes it.
// A folder where no file can be made keeps the names as they are; its
// attachments say why they fail.
bool DiskOutputFolder::FoldsCase() {
    try {
        return folder_.FoldsCase(TemporaryName());
    } catch (const Failure&) {
        return false;
    }
}

}  // namespace mervola
