// Small OS services: the path separator, the clock, error texts, the
// program's directory.
#pragma once

#include <filesystem>
#include <string>

namespace mervola::sys {

#ifdef _WIN32
inline constexpr char kPathSep = '\\';
// Whether the file system takes names that differ only in letter case as one.
inline constexpr bool kFileNamesIgnoreCase = true;
#else
inline constexpr char kPathSep = '/';
inline constexpr bool kFileNamesIgnoreCase = false;
#endif

// folder + separator + name, a plain concatenation (a root folder keeps its
// own separator, giving a doubled one, as the user chose it).
inline std::string Join(const std::string& folder, const std::string& name) {
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path += folder;
    path += kPathSep;
    path += name;
    return path;
}

// A UTF-8 path text as a filesystem path, and back.
std::filesystem::path ToFsPath(const std::string& utf8);
std::string FromFsPath(const std::filesystem::path& path);

struct LocalTime {
    int year, month, day, hour, minute, second;
};
LocalTime Now();

// The OS's text for one of its error numbers (UTF-8).
std::string ErrorText(int number);

// Standard output and error, UTF-8 texts written as the console expects them.
void PrintOut(const std::string& utf8);
void PrintErr(const std::string& utf8);
bool StderrIsTerminal();

// Where the settings file lives: the executable's directory on Windows;
// $XDG_CONFIG_HOME/mervola (default ~/.config/mervola) on Linux. Without a
// trailing separator.
std::string SettingsDirectory();

// Opens the folder of the file at path (UTF-8) in the desktop's file manager
// with the file selected; where that cannot be asked for, opens the folder.
// Returns false when neither could be started. Does not wait for the file
// manager.
bool ShowInFileManager(const std::string& path);

}  // namespace mervola::sys
