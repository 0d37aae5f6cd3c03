// A folder held open while a run makes files in it. On Linux every file call
// of the run is made relative to the descriptor, so a link put at the
// folder's name after it was opened changes nothing; on Windows the folder is
// held without delete sharing, so it cannot be renamed or replaced meanwhile.
#pragma once

#include <cstdint>
#include <string>

namespace mervola {

class HeldFolder {
public:
    HeldFolder() = default;
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    ~HeldFolder() { Close(); }

    // Opens the folder at path. A link at its last component (Linux: a
    // symbolic link; Windows: any reparse point, a junction or a symbolic
    // link) is never followed: a Failure whose number IsLinkRefusal takes.
    // Anything else is the OS's number.
    void Open(const std::string& path);
    void Close() noexcept;
    bool IsOpen() const { return handle_ != kNone; }
    const std::string& Path() const { return path_; }
    // The OS's handle: a descriptor on Linux.
    std::intptr_t Handle() const { return handle_; }
    // The path of a name in the folder, as the OS's path calls take it
    // (Windows: with the long-path prefix where it is needed).
    std::string PathOf(const std::string& name) const;

    // Takes an exclusive lock on the file lock_name of the folder (created if
    // need be, never through a link), held until Close, which removes the
    // file, or until the process ends, which leaves it unlocked. False when
    // another holder has it (another process, or another HeldFolder); other
    // failures throw Failure. Once per HeldFolder.
    bool Lock(const std::string& lock_name);

    // Whether the file system takes names that differ only in letter case as
    // one: creates the file probe_name (which must hold ASCII letters), looks
    // for its twin with every ASCII letter's case swapped, and removes the
    // probe. Throws Failure when the probe cannot be made.
    bool FoldsCase(const std::string& probe_name) const;

    static bool IsLinkRefusal(int number);

private:
    static constexpr std::intptr_t kNone = -1;
    std::string path_;
    std::intptr_t handle_ = kNone;
    std::intptr_t lock_ = kNone;
    std::string lock_name_;
};

// probe_name with every ASCII letter's case swapped.
std::string CaseSwapped(std::string name);

}  // namespace mervola
