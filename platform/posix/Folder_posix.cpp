/*
 * Lists folders and queries, renames and removes their entries through POSIX calls. A listing
 * opens a DirHandle, ReadEntries walks it and hands what it finds to callbacks, and PlainFiles
 * collects that into a sorted Listing, which KeepMatching can narrow. Functions given a HeldFolder
 * work from its open descriptor, so they stay in that directory even if its path comes to lead
 * elsewhere. Failures are thrown as Failure with the errno, but ListFiles returns an empty list
 * and the yes-or-no queries return false.
 */
#include "platform/Folder.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Failure.h"
#include "platform/FileCalls.h"
#include "platform/HeldFolder.h"
#include "platform/posix/BadName.h"

namespace mervola::folder {

namespace {

using file_calls::Count;
using file_calls::Kind;

// Owns one directory stream and closes it on every way out, exceptions included. A failed open
// does not throw here: it leaves the stream null and the reason in errno, which ReadEntries checks
// first.
class DirHandle {
public:
    explicit DirHandle(const std::string& folder) : dir_(nullptr) {
        Count(Kind::kOpen);
        dir_ = ::opendir(folder.c_str());
    }
    // A listing of its own of a folder held open.
    explicit DirHandle(int folder_fd) : dir_(nullptr) {
        Count(Kind::kOpen);
        // Opening "." gives a descriptor with a read position of its own. A dup would share the
        // position with the held one, so a second listing could start where the first ended.
        const int fd = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        Count(Kind::kList);
        // From here the stream owns fd, and closedir closes it; only when fdopendir fails must fd
        // be closed by hand.
        if ((dir_ = ::fdopendir(fd))) return;
        Count(Kind::kClose);
        ::close(fd);
    }
    ~DirHandle() {
        if (!dir_) return;
        Count(Kind::kClose);
        ::closedir(dir_);
    }
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;
    DIR* get() const { return dir_; }

private:
    DIR* dir_;
};

// Every entry of a folder but "." and "..": each plain file (symbolic links
// followed) to file(name, length), each entry that is no plain file (pipes,
// devices: ENOTSUP) or whose status cannot be read to unreadable(name,
// number); folders are passed over. Throws Failure with the OS's number.
template <class File, class Unreadable>
void ReadEntries(DirHandle& dir, const std::string& folder, Statuses statuses, File&& file,
                 Unreadable&& unreadable) {
    if (!dir.get()) throw Failure(errno, "cannot read the folder " + folder);
    const int fd = ::dirfd(dir.get());
    for (;;) {
        // readdir returns null both at the end and on an error, and leaves errno alone at the end,
        // so only a cleared errno tells the two apart.
        errno = 0;
        Count(Kind::kList);
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0) throw Failure(errno, "cannot read the folder " + folder);
            break;
        }
        // The view points into the stream's entry, which the next readdir may overwrite; a
        // callback that keeps the name must copy it.
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        // Only an entry the directory itself marks as regular skips the status call, and then its
        // length is unknown. Links and entries of unknown type still go to fstatat below.
        if (statuses == Statuses::kWhereKindUnknown && entry->d_type == DT_REG) {
            file(name, kUnknownLength);
            continue;
        }
        struct stat st {};
        Count(Kind::kQuery);
        // Flag 0 follows links, so a link whose target is gone fails with ENOENT and is reported
        // as unreadable.
        if (::fstatat(fd, entry->d_name, &st, 0) != 0) {
            unreadable(name, errno);
        } else if (S_ISREG(st.st_mode)) {
            file(name, static_cast<std::int64_t>(st.st_size));
        } else if (!S_ISDIR(st.st_mode)) {
            // A pipe, a device, a socket: never read, but never passed over in silence.
            unreadable(name, ENOTSUP);
        }
    }
}

// The plain files of a folder in enumeration order, and the entries that are
// no plain files or whose status cannot be read. Linux knows no hidden or
// system files, so the listing and the enumeration see the same names.
Listing PlainFiles(DirHandle& dir, const std::string& folder, Statuses statuses) {
    Listing found;
    ReadEntries(
        dir, folder, statuses,
        [&](std::string_view name, std::int64_t length) {
            // names and lengths run in parallel: index i means the same file in both.
            found.names.emplace_back(name);
            found.lengths.push_back(length);
        },
        [&](std::string_view name, int error) { found.unreadable.push_back({std::string(name), error}); });
    SortInEnumerationOrder(found);
    std::sort(found.unreadable.begin(), found.unreadable.end(),
              [](const UnreadableEntry& a, const UnreadableEntry& b) {
                  return EnumerationLess(a.name, b.name);
              });
    return found;
}

Listing PlainFiles(const std::string& folder, Statuses statuses = Statuses::kEvery) {
    DirHandle dir(folder);
    return PlainFiles(dir, folder, statuses);
}

// Keeps the entries whose name matches pattern.
void KeepMatching(Listing& found, std::string_view pattern) {
    // Compacts both lists in place, keeping their order. If the first and third of three names
    // match, i = 2 is moved to slot 1, kept ends at 2, and the resizes drop the last slot.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < found.names.size(); ++i) {
        if (!WildcardMatch(found.names[i], pattern)) continue;
        // Avoids moving a string onto itself, which could lose its text.
        if (kept != i) {
            found.names[kept] = std::move(found.names[i]);
            found.lengths[kept] = found.lengths[i];
        }
        ++kept;
    }
    found.names.resize(kept);
    found.lengths.resize(kept);
    std::erase_if(found.unreadable,
                  [&](const UnreadableEntry& e) { return !WildcardMatch(e.name, pattern); });
}

}  // namespace

Listing ListFolder(const std::string& folder, std::string_view pattern, Statuses statuses) {
    Listing found = PlainFiles(folder, statuses);
    KeepMatching(found, pattern);
    return found;
}

Listing EnumerateFolder(const std::string& folder, Statuses statuses) {
    return PlainFiles(folder, statuses);
}

void ForEachFile(const std::string& folder, Statuses statuses,
                 const std::function<void(std::string_view, std::int64_t)>& visit) {
    DirHandle dir(folder);
    // Files arrive in the order readdir gives them, unsorted, and unreadable entries are dropped.
    // The folder stays open while visit runs.
    ReadEntries(dir, folder, statuses, visit, [](std::string_view, int) {});
}

std::vector<std::string> ListFiles(const std::string& folder, std::string_view pattern) {
    // A folder that cannot be read looks the same to the caller as one without matches.
    try {
        return ListFolder(folder, pattern).names;
    } catch (const Failure&) {
        return {};
    }
}

std::vector<std::string> ListFiles(const HeldFolder& folder, std::string_view pattern) {
    try {
        DirHandle dir(static_cast<int>(folder.Handle()));
        // Only the names that match are kept, and no plain file's status is
        // read: an output folder may hold every file of an earlier run.
        std::vector<std::string> names;
        ReadEntries(
            dir, folder.Path(), Statuses::kWhereKindUnknown,
            [&](std::string_view name, std::int64_t) {
                if (WildcardMatch(name, pattern)) names.emplace_back(name);
            },
            [](std::string_view, int) {});
        std::sort(names.begin(), names.end(),
                  [](const std::string& a, const std::string& b) { return EnumerationLess(a, b); });
        return names;
    } catch (const Failure&) {
        return {};
    }
}

bool IsLink(const std::string& path) {
    struct stat st {};
    Count(Kind::kQuery);
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool NameExists(const std::string& path) {
    struct stat st {};
    Count(Kind::kQuery);
    // lstat does not follow a final link, so a dangling link counts as an existing name. A lookup
    // that fails for another reason, such as a denied search, also gives false.
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    Count(Kind::kQuery);
    // Unlike the two checks above, this follows links: a link to a folder counts as a folder.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> EnumerateFiles(const std::string& folder) {
    return PlainFiles(folder).names;
}

void CreateFolder(const std::string& path) {
    Count(Kind::kChange);
    // Makes one level only; a missing parent or a name already taken throws. The process's umask
    // narrows the mode.
    if (::mkdir(path.c_str(), 0777) != 0) throw Failure(errno, "cannot create folder " + path);
}

namespace {

// Both names are taken relative to dir, and an existing file at the new name is replaced in one
// step. shown serves only the failure text.
void RenameAt(int dir, const std::string& from, const std::string& to, const std::string& shown) {
    Count(Kind::kName);
    if (::renameat(dir, from.c_str(), dir, to.c_str()) == 0) return;
    // Saved at once, since building the message may change errno.
    const int err = errno;
    throw Failure::BadNameOr(posix::IsBadNameError(err), err, "cannot rename " + shown);
}

void RemoveAt(int dir, const std::string& name, const std::string& shown) {
    Count(Kind::kRemove);
    // With flag 0 unlinkat refuses folders, and a link is removed itself, not its target.
    if (::unlinkat(dir, name.c_str(), 0) != 0) throw Failure(errno, "cannot remove " + shown);
}

}  // namespace

void ReplaceFile(const std::string& from, const std::string& to) {
    RenameAt(AT_FDCWD, from, to, from + " to " + to);
}

void ReplaceFile(const HeldFolder& folder, const std::string& from, const std::string& to) {
    RenameAt(static_cast<int>(folder.Handle()), from, to,
             folder.PathOf(from) + " to " + folder.PathOf(to));
}

void RemoveFile(const std::string& path) { RemoveAt(AT_FDCWD, path, path); }

void RemoveFile(const HeldFolder& folder, const std::string& name) {
    RemoveAt(static_cast<int>(folder.Handle()), name, folder.PathOf(name));
}

std::int64_t FileLength(const std::string& path) {
    struct stat st {};
    Count(Kind::kQuery);
    if (::stat(path.c_str(), &st) != 0) throw Failure(errno, "cannot get the length of " + path);
    // stat succeeds on a folder and gives a size that is no file length, so folders are refused
    // here.
    if (S_ISDIR(st.st_mode)) throw Failure(EISDIR, "not a file: " + path);
    return static_cast<std::int64_t>(st.st_size);
}

}  // namespace mervola::folder
