#include "platform/Folder.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

#include "platform/Failure.h"

namespace mervola::folder {

namespace {

class DirHandle {
public:
    explicit DirHandle(const std::string& folder) : dir_(::opendir(folder.c_str())) {}
    ~DirHandle() {
        if (dir_) ::closedir(dir_);
    }
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;
    DIR* get() const { return dir_; }

private:
    DIR* dir_;
};

// The plain files of a folder (symbolic links followed; folders, devices and
// pipes left out) in enumeration order. Linux knows no hidden or system files,
// so the listing and the enumeration see the same names. Returns the OS's
// number of a failure, 0 when none.
int PlainFiles(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    DirHandle dir(folder);
    if (!dir.get()) return errno;
    const int fd = ::dirfd(dir.get());
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0) return errno;
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (::fstatat(fd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
        names.emplace_back(name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return EnumerationLess(a, b); });
    return 0;
}

}  // namespace

std::vector<std::string> ListFiles(const std::string& folder, std::string_view pattern) {
    std::vector<std::string> names;
    if (PlainFiles(folder, names) != 0) return {};
    std::erase_if(names, [&](const std::string& name) { return !WildcardMatch(name, pattern); });
    return names;
}

bool NameExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> EnumerateFiles(const std::string& folder) {
    std::vector<std::string> names;
    if (const int err = PlainFiles(folder, names); err != 0)
        throw Failure(err, "cannot enumerate " + folder);
    return names;
}

void CreateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) != 0) throw Failure(errno, "cannot create folder " + path);
}

std::int64_t FileLength(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw Failure(errno, "cannot get the length of " + path);
    if (S_ISDIR(st.st_mode)) throw Failure(EISDIR, "not a file: " + path);
    return static_cast<std::int64_t>(st.st_size);
}

}  // namespace mervola::folder
