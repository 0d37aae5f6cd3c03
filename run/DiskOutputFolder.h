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
#include "platform/HeldFolder.h"

namespace mervola {

class DiskOutputFolder final : public OutputFolder {
public:
    // Opens the folder, never through a link at its name (see HeldFolder::Open):
    // every file of the run is made in the folder opened here. Throws Failure.
    // The files kept open at once are bounded by the process's limit (raised
    // as far as it goes), with room for what workers read and write.
    explicit DiskOutputFolder(const std::string& folder, int workers = 1);
    ~DiskOutputFolder() override;

    std::unique_ptr<PartFile> Begin() override;
    void Name(PartFile& file, const std::string& file_name) override;
    void Discard(PartFile& file) noexcept override;
    std::int64_t Length(const PartFile& file) const override;
    // A file without a name and a name that is free: the link is all. Where
    // the name is taken, the file is linked under a temporary name instead,
    // so that Name replaces the older file at once, without trying the name
    // again.
    bool NameIfFree(PartFile& file, const std::string& file_name) override;
    void Unname(const std::string& file_name) noexcept override;

    // From now on every write throws ScanCancelled: the run is stopping and
    // what is being written will never be named.
    void Cancel() noexcept override { cancelled_.store(true, std::memory_order_relaxed); }

    // Locks the folder for this run until it is closed (or the process
    // ends); false when another run holds it. Throws Failure.
    bool Lock();
    // Removes the temporary files that a run that was killed left in the
    // folder: to be called with the lock held, so that no live run owns them.
    void RemoveLeftovers();
    // Whether the folder's file system takes names that differ only in letter
    // case as one file: one file made and removed. False when none can be made.
    bool FoldsCase();
    // Whether files are made without a name here (probed once): only those
    // can be named apart (NameIfFree).
    bool HasUnnamedFiles();

private:
    class DiskPartFile;

    std::string TemporaryName();

    HeldFolder folder_;
    std::string run_tag_;  // tells this run's temporary files from another's
    std::atomic<std::uint64_t> next_{0};
    std::atomic<bool> cancelled_{false};
    std::once_flag probed_;
    bool unnamed_ = false;              // set once, when the first file is begun
    const int most_unnamed_open_;
    std::atomic<int> unnamed_open_{0};  // unnamed files open now
};

}  // namespace mervola
