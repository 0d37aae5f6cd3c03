// The file manager of a Linux desktop: the freedesktop FileManager1 service
// over the session bus (through dbus-send), else xdg-open.
#include "platform/System.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace mervola::sys {

namespace {

// file:// URI of an absolute path: every byte but unreserved ones and "/" escaped.
std::string FileUri(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const unsigned char ch : path) {
        const bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                           (ch >= '0' && ch <= '9') || ch == '-' || ch == '.' || ch == '_' ||
                           ch == '~' || ch == '/';
        if (plain) {
            uri += static_cast<char>(ch);
        } else {
            uri += '%';
            uri += kHex[ch >> 4];
            uri += kHex[ch & 0xF];
        }
    }
    return uri;
}

bool Spawn(const std::vector<std::string>& args, pid_t& pid) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0;
}

// Runs a program to its end; true when it exits with status 0.
bool RunToEnd(const std::vector<std::string>& args) {
    pid_t pid = 0;
    if (!Spawn(args, pid)) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Starts a program and waits a moment for its end: a failure it reports at
// once (xdg-open finding nothing to open with) is false; one still running
// then is taken as started, and reaped when it ends.
bool StartWatched(const std::vector<std::string>& args) {
    using namespace std::chrono_literals;
    pid_t pid = 0;
    if (!Spawn(args, pid)) return false;
    const auto until = std::chrono::steady_clock::now() + 1500ms;
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (ended < 0) return false;
        std::this_thread::sleep_for(20ms);
    }
    std::thread([pid] {
        int ignored = 0;
        while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

// Asks the file manager over the bus; true when one took the request.
bool AskFileManager(const std::string& method, const std::string& path) {
    return RunToEnd({"dbus-send", "--session", "--print-reply=literal", "--reply-timeout=3000",
                     "--dest=org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                     "org.freedesktop.FileManager1." + method, "array:string:" + FileUri(path),
                     "string:"});
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool ShowInFileManager(const std::string& path) {
    // The reply tells whether a file manager took the request.
    if (AskFileManager("ShowItems", path)) return true;
    return StartWatched({"xdg-open", FolderOf(path)});
}

bool OpenFolder(const std::string& folder) {
    return AskFileManager("ShowFolders", folder) || StartWatched({"xdg-open", folder});
}

bool OpenFile(const std::string& file) { return StartWatched({"xdg-open", file}); }

}  // namespace mervola::sys
