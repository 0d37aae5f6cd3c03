// Small OS services: the path separator, the clock, error texts, standard
// output, stop signals, the file system's rules for names, the program's
// directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace mervola::sys {

#ifdef _WIN32
inline constexpr char kPathSep = '\\';
#else
inline constexpr char kPathSep = '/';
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

// Whether an OS error number says that the name is taken (a create of a new file).
bool IsExistsError(int number);

// The OS's text for one of its error numbers (UTF-8).
std::string ErrorText(int number);

// Standard output and error, UTF-8 texts written as the console expects them,
// flushed. False when the text could not be written whole (a full disk, a
// closed pipe, a read-only handle); a process without the stream at all
// (Windows: no handle) prints nothing and gets true.
bool PrintOut(const std::string& utf8);
bool PrintErr(const std::string& utf8);
bool StderrIsTerminal();

// From now on a stop request (Linux: SIGINT, SIGTERM, SIGHUP; Windows: Ctrl+C,
// Ctrl+Break, the console closed) only sets a flag for StopSignalled, and a
// write to a closed pipe fails with EPIPE instead of ending the process
// (SIGPIPE ignored). Each call clears the flag. On Linux a second request of
// the same kind ends the process as it would without this. On Windows the
// console's closing waits a few seconds for the program to end by itself.
void WatchStopSignals();
// Whether a stop was requested since the last WatchStopSignals.
bool StopSignalled();

// Names as this platform's file system takes them. On Windows: whether name
// opens a device instead of a file (CON, PRN, AUX, NUL, CONIN$, CONOUT$,
// COM1-COM9, LPT1-LPT9 and COM¹²³, LPT¹²³, in any case, with any extension,
// trailing blanks or dots); the name as it is stored (trailing dots and
// blanks dropped); and the key under which two names are one file (the
// stored name upper-cased by the system's invariant rules, so Ä/ä and
// Ａ/ａ are one). Elsewhere: never a device, the name itself, the name itself.
bool IsDeviceName(std::string_view name);
std::string StoredName(std::string_view name);
std::string FileNameKey(std::string_view name);

// The Windows rules of IsDeviceName and StoredName, on every platform.
bool IsWindowsDeviceName(std::string_view name);
std::string WindowsStoredName(std::string_view name);

// The key of a file system that ignores letter case, on every platform: the
// Windows stored name, upper-cased. Windows' FileNameKey; on Linux the key of
// an output folder on such a file system (FAT, exFAT, a Windows share, a
// case-folding folder), which may also drop trailing dots.
std::string FoldedFileNameKey(std::string_view name);
// UTF-8 text with every letter upper-cased one code point at a time by rules
// of no locale (Ä/ä, Ａ/ａ, Ж/ж; ß stays). Elsewhere than on Windows only the
// ASCII letters are, should the system lack its UTF-8 character tables.
std::string UpperCased(std::string_view utf8);

// A Windows path as the wide API takes it past the old limit of 260
// characters: from 248 UTF-16 units on (the limit of a folder's path), a
// drive path gets the prefix \\?\ and a network path \\?\UNC\, its "/"
// made "\" and its last name stored as Windows stores it (the prefix turns
// off the dropping of trailing dots and blanks). Shorter paths, relative ones
// and paths with a prefix already are left as they are. On every platform.
std::string WindowsLongPath(std::string_view path);

// Raises the process's bound of files open at once as far as it may go
// (Linux: the soft RLIMIT_NOFILE up to the hard one, where that is allowed)
// and returns the bound now. Windows bounds its handles by memory only: a
// large number.
std::int64_t RaiseOpenFileLimit();

// Where the settings file lives: the executable's directory on Windows;
// $XDG_CONFIG_HOME/mervola (default ~/.config/mervola) on Linux. Without a
// trailing separator.
std::string SettingsDirectory();

// Opens the folder of the file at path (UTF-8) in the desktop's file manager
// with the file selected; where that cannot be asked for, opens the folder.
// Returns false when neither could be started. Does not wait for the file
// manager.
bool ShowInFileManager(const std::string& path);

// Opens a folder in the file manager, or a file in the program the desktop
// has for it. False when nothing could open it (as far as the desktop tells
// within a moment).
bool OpenFolder(const std::string& folder);
bool OpenFile(const std::string& file);

}  // namespace mervola::sys
