// Folder services: listing by wildcard pattern, enumeration of every file of a
// folder, folder creation, file length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mervola::folder {

// Names (without path) of the plain files of folder whose name matches pattern:
// "*" any run of characters, "?" one character, everything else literal,
// letters compared without regard to ASCII case. Hidden and system files are
// left out. An unreadable or missing folder lists nothing.
std::vector<std::string> ListFiles(const std::string& folder, std::string_view pattern);

// Whether a file or folder of that path exists at all.
bool NameExists(const std::string& path);

// Whether path names a folder.
bool IsFolder(const std::string& path);

// Every file of folder (no subfolders; hidden and system files included), in
// NTFS directory order (see EnumerationLess). Throws Failure.
std::vector<std::string> EnumerateFiles(const std::string& folder);

// Creates one folder. Throws Failure with the OS's number.
void CreateFolder(const std::string& path);

// Length in bytes. Throws Failure.
std::int64_t FileLength(const std::string& path);

// Portable pieces, shared by every platform.
bool WildcardMatch(std::string_view name, std::string_view pattern);
// ASCII letters folded to upper case, then compared by code point; ties by raw bytes.
bool EnumerationLess(std::string_view a, std::string_view b);

}  // namespace mervola::folder
