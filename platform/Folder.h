// Folder services: listing by wildcard pattern, enumeration of every file of a
// folder, folder creation, renaming and removing files, file length.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mervola {
class HeldFolder;
}

namespace mervola::folder {

// Names (without path) of the plain files of folder whose name matches pattern:
// "*" any run of characters, "?" one character, everything else literal,
// letters compared without regard to ASCII case. Hidden and system files are
// left out. An unreadable or missing folder lists nothing.
std::vector<std::string> ListFiles(const std::string& folder, std::string_view pattern);

// An entry the folder holds but whose kind could not be read (Linux: its
// status; a dangling link gives ENOENT), with the OS's number.
struct UnreadableEntry {
    std::string name;
    int error;
    bool operator==(const UnreadableEntry&) const = default;
};

// A file's length that a listing did not read.
inline constexpr std::int64_t kUnknownLength = -1;

// What ListFolder and EnumerateFolder found.
struct Listing {
    // The names ListFiles or EnumerateFiles give for the same folder, in their order.
    std::vector<std::string> names;
    // lengths[i] is the length of names[i] as the listing found it, or
    // kUnknownLength where it read no status of that file (see Statuses).
    std::vector<std::int64_t> lengths;
    // The entries left out of names because they are no plain files (pipes,
    // devices) or their kind is unknown, in enumeration order. Always empty on
    // Windows, where every entry is a file or a folder.
    std::vector<UnreadableEntry> unreadable;
};

// Which entries a listing reads the status of. Windows has every entry's kind
// and length from the listing itself; Linux reads them with a call an entry,
// or takes the kind the folder keeps of an entry and reads the status only of
// links and of entries whose kind the file system does not keep, leaving the
// lengths of the other plain files unknown. Where a status cannot be read
// though the folder says the entry is a plain file, only the first leaves it
// out of names.
enum class Statuses { kEvery, kWhereKindUnknown };

// ListFiles that tells its failures: a folder that cannot be read (missing, no
// permission, not a folder) throws Failure with the OS's number; the entries
// matching pattern that are neither plain files nor folders (a pipe, a
// device: ENOTSUP), or whose kind could not be read, are in unreadable.
Listing ListFolder(const std::string& folder, std::string_view pattern,
                   Statuses statuses = Statuses::kEvery);

// The names and lengths ListFolder(folder, "*", statuses) gives, one at a
// time as the folder gives them (in no order), without holding them. Throws
// Failure as ListFolder does, possibly after some files were visited.
void ForEachFile(const std::string& folder, Statuses statuses,
                 const std::function<void(std::string_view name, std::int64_t length)>& visit);

// EnumerateFiles that also gives the entries whose kind could not be read,
// their statuses read as for ListFolder. Throws Failure with the OS's number.
Listing EnumerateFolder(const std::string& folder, Statuses statuses = Statuses::kEvery);

// Whether a file or folder of that path exists at all.
bool NameExists(const std::string& path);

// Whether path names a link itself (Linux: a symbolic link; Windows: any
// reparse point, a junction or a symbolic link).
bool IsLink(const std::string& path);

// Whether path names a folder.
bool IsFolder(const std::string& path);

// Every file of folder (no subfolders; hidden and system files included), in
// NTFS directory order (see EnumerationLess). Throws Failure.
std::vector<std::string> EnumerateFiles(const std::string& folder);

// Creates one folder. Throws Failure with the OS's number.
void CreateFolder(const std::string& path);

// Renames the file from to the name to, in the same folder, replacing a file
// there. A symbolic link at to is itself replaced, never followed; a folder at
// to is refused with the OS's number. A name the file system cannot take is
// Failure 52, as OutputFile::Create gives it; anything else the OS's number.
void ReplaceFile(const std::string& from, const std::string& to);
// The same for two names of a held folder.
void ReplaceFile(const HeldFolder& folder, const std::string& from, const std::string& to);

// Removes one file (a symbolic link itself, not its target). Throws Failure
// with the OS's number.
void RemoveFile(const std::string& path);
void RemoveFile(const HeldFolder& folder, const std::string& name);

// ListFiles of a held folder.
std::vector<std::string> ListFiles(const HeldFolder& folder, std::string_view pattern);

// Length in bytes. Throws Failure.
std::int64_t FileLength(const std::string& path);

// Portable pieces, shared by every platform.
bool WildcardMatch(std::string_view name, std::string_view pattern);
// ASCII letters folded to upper case, then compared by code point; ties by raw bytes.
bool EnumerationLess(std::string_view a, std::string_view b);
// Puts a listing's names in enumeration order, their lengths with them.
void SortInEnumerationOrder(Listing& found);

}  // namespace mervola::folder
