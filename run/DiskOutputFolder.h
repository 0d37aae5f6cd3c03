// The output folder on disk: each attachment is written to a file of its own,
// without a name where the file system has such files, else under a
// temporary name, and named at the commit. Temporary names hold no "_", which
// every output file name does (MT and TM both join with it), so they never
// clash with an attachment and are never taken up by the size check.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "mail/OutputFolder.h"

namespace mervola {

class DiskOutputFolder final : public OutputFolder {
public:
    explicit DiskOutputFolder(std::string folder);
    ~DiskOutputFolder() override;

    std::unique_ptr<PartFile> Begin() override;
    void Name(PartFile& file, const std::string& file_name) override;
    void Discard(PartFile& file) noexcept override;

    // From now on every write throws ScanCancelled: the run is stopping and
    // what is being written will never be named.
    void Cancel() noexcept override { cancelled_.store(true, std::memory_order_relaxed); }

    // Removes the temporary files that a run that was killed left in folder.
    static void RemoveLeftovers(const std::string& folder);

private:
    class DiskPartFile;

    std::string TemporaryPath();
    bool HasUnnamedFiles();

    std::string folder_;
    std::string run_tag_;  // tells this run's temporary files from another's
    std::atomic<std::uint64_t> next_{0};
    std::atomic<bool> cancelled_{false};
    std::once_flag probed_;
    bool unnamed_ = false;              // set once, when the first file is begun
    std::atomic<int> unnamed_open_{0};  // unnamed files open now
};

}  // namespace mervola
