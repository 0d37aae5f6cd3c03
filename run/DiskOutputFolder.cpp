#include "run/DiskOutputFolder.h"

#include <chrono>
#include <random>

#include "platform/ByteWriter.h"
#include "platform/Failure.h"
#include "platform/Folder.h"
#include "platform/RawFile.h"
#include "platform/System.h"

namespace mervola {

namespace {

constexpr std::string_view kTempPrefix = ".mervola-";
constexpr std::string_view kTempSuffix = ".part";

// A temporary file that cannot be removed is left behind at worst; the next
// run removes it.
void RemoveQuietly(const std::string& path) noexcept {
    try {
        folder::RemoveFile(path);
    } catch (...) {
    }
}

class DiskPartFile final : public PartFile {
public:
    DiskPartFile(std::string path, const std::atomic<bool>& cancelled)
        : path_(std::move(path)), cancelled_(cancelled) {
        out_.Create(path_, CreateMode::kNew);
    }
    // A file that got no name is never left behind, whatever ended its part.
    ~DiskPartFile() override {
        if (!named_) Remove();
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
    void Close() override { out_.Close(); }
    void CloseQuietly() noexcept override { out_.CloseQuietly(); }
    const std::string& Path() const { return path_; }
    void Named(std::string path) {
        path_ = std::move(path);
        named_ = true;
    }
    void Remove() noexcept {
        out_.CloseQuietly();
        RemoveQuietly(path_);
        named_ = true;  // nothing left to remove
    }

private:
    std::string path_;
    const std::atomic<bool>& cancelled_;
    ByteWriter out_;
    bool named_ = false;
};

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

DiskOutputFolder::DiskOutputFolder(std::string folder)
    : folder_(std::move(folder)), run_tag_(RunTag()) {}

std::unique_ptr<PartFile> DiskOutputFolder::Begin() {
    const std::uint64_t n = next_.fetch_add(1, std::memory_order_relaxed);
    std::string name = std::string(kTempPrefix) + run_tag_ + "-" + std::to_string(n) +
                       std::string(kTempSuffix);
    return std::make_unique<DiskPartFile>(sys::Join(folder_, name), cancelled_);
}

void DiskOutputFolder::Name(PartFile& file, const std::string& file_name) {
    auto& disk = static_cast<DiskPartFile&>(file);
    std::string final_path = sys::Join(folder_, file_name);
    folder::ReplaceFile(disk.Path(), final_path);
    disk.Named(std::move(final_path));
}

void DiskOutputFolder::Discard(PartFile& file) noexcept {
    static_cast<DiskPartFile&>(file).Remove();
}

void DiskOutputFolder::RemoveLeftovers(const std::string& folder) {
    const std::string pattern = std::string(kTempPrefix) + "*" + std::string(kTempSuffix);
    try {
        for (const std::string& name : folder::ListFiles(folder, pattern))
            RemoveQuietly(sys::Join(folder, name));
    } catch (const Failure&) {
        // A folder that cannot be listed will say so when the run writes into it.
    }
}

}  // namespace mervola
