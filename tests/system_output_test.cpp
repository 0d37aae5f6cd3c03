// Standard output that can fail, stop signals, and the file system's rules
// for names.
#include "platform/System.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/ChildProcess.h"

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace mervola::sys {
namespace {

#ifndef _WIN32
using test::InChild;
#endif

#ifndef _WIN32

// Points descriptor fd at /dev/full, or at the write end of a pipe nobody
// reads, and prints there.
enum class Sink { kFile, kFullDisk, kClosedPipe };

// Meant for a child process, because dup2 replaces the descriptor for good. The result is what
// PrintOut or PrintErr returned; the path is used for kFile alone.
bool PrintTo(int fd, Sink sink, const std::string& path) {
    int target = -1;
    if (sink == Sink::kFile) target = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (sink == Sink::kFullDisk) target = ::open("/dev/full", O_WRONLY);
    if (sink == Sink::kClosedPipe) {
        int ends[2];
        if (::pipe(ends) != 0) return false;
        ::close(ends[0]);
        // With the read end closed, a write here raises SIGPIPE, or fails with EPIPE where that
        // signal is ignored.
        target = ends[1];
    }
    // 99 differs from the 0 and 1 that the tests expect, so a target that could not be set up
    // never looks like a printing result.
    if (target < 0 || ::dup2(target, fd) < 0) ::_exit(99);
    const std::string text = "抽出結果 " + std::string(10000, 'x') + "\n";
    return fd == STDOUT_FILENO ? PrintOut(text) : PrintErr(text);
}

TEST(PrintOut, TellsWhetherTheTextWasWritten) {
    struct Case {
        const char* what;
        int fd;
        Sink sink;
        // Needed for the closed pipe, where the default action of SIGPIPE would end the child
        // before the print could return false.
        bool watch;  // WatchStopSignals first
        bool printed;
    };
    const Case cases[] = {
        {"stdout to a file", STDOUT_FILENO, Sink::kFile, false, true},
        {"stderr to a file", STDERR_FILENO, Sink::kFile, false, true},
        {"stdout to a full disk", STDOUT_FILENO, Sink::kFullDisk, false, false},
        {"stderr to a full disk", STDERR_FILENO, Sink::kFullDisk, false, false},
        {"stdout to a pipe nobody reads", STDOUT_FILENO, Sink::kClosedPipe, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string path = dir.Join("out.txt");
        const int status = InChild([&] {
            if (c.watch) WatchStopSignals();
            return PrintTo(c.fd, c.sink, path) ? 0 : 1;
        });
        // The exit status has a meaning only after a normal exit, so this is asserted first.
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), c.printed ? 0 : 1);
        if (c.sink == Sink::kFile) {
            // Reading the file back shows that the whole text arrived, not just that the call
            // returned true.
            EXPECT_EQ(dir.Read("out.txt"), "抽出結果 " + std::string(10000, 'x') + "\n");
        }
    }
}

// What the process is without WatchStopSignals: the case the watch exists for.
TEST(PrintOut, AClosedPipeEndsAProcessThatDoesNotWatch) {
    // The child is expected to die inside the print, so the lambda's 0 or 1 is returned only if
    // SIGPIPE failed to end it.
    const int status = InChild([] { return PrintTo(STDOUT_FILENO, Sink::kClosedPipe, "") ? 0 : 1; });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGPIPE);
}

TEST(StopSignals, StopRequestsSetTheFlagAndSigpipeIsIgnored) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        SCOPED_TRACE(signal);
        // A child for each signal, as the flag and the signal handling belong to the whole
        // process. It exits with 2 if the flag was set before any signal, and with 1 if the signal
        // left it in the wrong state.
        const int status = InChild([signal] {
            WatchStopSignals();
            if (StopSignalled()) return 2;
            ::raise(signal);
            // SIGPIPE must neither end the child nor count as a request to stop. The flag can be
            // checked at once, because raise returns only after a handler has run.
            const bool stop = signal != SIGPIPE;
            return StopSignalled() == stop ? 0 : 1;
        });
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

TEST(StopSignals, ASecondRequestEndsTheProcessAndWatchingAgainClears) {
    const int twice = InChild([] {
        WatchStopSignals();
        ::raise(SIGTERM);
        ::raise(SIGTERM);
        // Reached only if the second signal did not end the child; the WIFSIGNALED check then
        // fails.
        return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(twice));
    EXPECT_EQ(WTERMSIG(twice), SIGTERM);

    const int again = InChild([] {
        WatchStopSignals();
        ::raise(SIGINT);
        // The second call must do two things: clear the flag set by the first SIGINT, and arm the
        // handling again so that the next SIGINT sets the flag and does not end the child.
        WatchStopSignals();
        if (StopSignalled()) return 1;
        ::raise(SIGINT);  // served again, not the default end
        return StopSignalled() ? 0 : 1;
    });
    ASSERT_TRUE(WIFEXITED(again)) << "ended by signal " << WTERMSIG(again);
    EXPECT_EQ(WEXITSTATUS(again), 0);
}
#endif

TEST(WindowsNames, DeviceNames) {
    struct Case {
        const char* name;
        bool device;
    };
    // A name counts by what stands before its first dot, without trailing blanks and in either
    // case, so "AUX.tar.gz" and "NUL .jpg" are devices. COM and LPT need exactly one digit from 1
    // to 9 or a superscript 1 to 3, which rules out COM0, COM10 and superscript 4. Full-width
    // letters do not match.
    const Case cases[] = {
        {"CON", true},         {"con", true},          {"Con.txt", true},
        {"PRN", true},         {"AUX.tar.gz", true},   {"NUL.jpg", true},
        {"nul", true},         {"NUL ", true},         {"NUL.", true},
        {"NUL .jpg", true},    {"nul. .", true},       {"CON.txt.", true},
        {"COM1", true},        {"com9.log", true},     {"LPT1", true},
        {"lpt9.x", true},      {"COM\u00B9", true},     {"LPT\u00B2.txt", true},
        {"com\u00B3", true},    {"CONIN$", true},       {"conout$.txt", true},
        {"COM0", false},       {"LPT0", false},        {"COM10", false},
        {"COM", false},        {"LPT", false},         {"COM\u2074", false},
        {"CONS", false},       {"NULL.jpg", false},    {"XCON", false},
        {"a.CON", false},      {"_NUL", false},        {"ＮＵＬ", false},
        {"CON1", false},       {"", false},            {".NUL", false},
        {"nul_.jpg", false},   {"AUX-1.txt", false},   {"抽出結果.log", false},
    };
    for (const Case& c : cases) {
        // The Windows rule itself is checked on every platform, whereas IsDeviceName follows the
        // platform in use and elsewhere denies even "CON".
        EXPECT_EQ(IsWindowsDeviceName(c.name), c.device) << c.name;
#ifdef _WIN32
        EXPECT_EQ(IsDeviceName(c.name), c.device) << c.name;
#else
        EXPECT_FALSE(IsDeviceName(c.name)) << c.name;
#endif
    }
}

TEST(WindowsNames, StoredNames) {
    struct Case {
        const char* name;
        const char* stored;
    };
    // Dots and blanks are dropped from the end in any mixture, so "a. . " becomes "a" and "..."
    // becomes empty. Those at the start or before an extension stay, as in " a" and "a .txt".
    const Case cases[] = {
        {"a.", "a"},           {"a", "a"},          {"a. . ", "a"},      {"a .txt", "a .txt"},
        {" a", " a"},          {"a.txt...", "a.txt"}, {"...", ""},      {"表 ", "表"},
        {"a\u3000", "a\u3000"},  // an ideographic space is no blank to the file system
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowsStoredName(c.name), c.stored) << c.name;
#ifdef _WIN32
        EXPECT_EQ(StoredName(c.name), c.stored) << c.name;
#else
        // Outside Windows the name must come back unchanged, trailing dots and blanks included.
        EXPECT_EQ(StoredName(c.name), c.name) << c.name;
#endif
    }
}

TEST(FileNameKey, NamesThatAreOneFile) {
    struct Case {
        const char* a;
        const char* b;
        // Also the expected result for FoldedFileNameKey on the other platforms, where FileNameKey
        // itself does not fold.
        bool one_file_on_windows;
    };
    // Folding pairs single letters across scripts and also drops trailing dots and blanks, so "a.
    // " and "A" share a key. It does not expand one letter into two, and it keeps different widths
    // or kana forms apart.
    const Case cases[] = {
        {"a.txt", "A.TXT", true},
        {"\u00C4.txt", "\u00E4.txt", true},        // Ä ä
        {"\uFF21.txt", "\uFF41.txt", true},        // full-width Ａ ａ
        {"\u0416", "\u0436", true},                // Ж ж
        {"a.", "a", true},
        {"a. ", "A", true},
        {"a.txt", "b.txt", false},
        {"\u00DF", "SS", false},                   // ß is no SS to the file system
        {"\u30A2", "\uFF71", false},               // ア and half-width ｱ stay two
        {"\u304B", "\u30AB", false},               // か and カ stay two
        {"表", "表 ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        // The key of an output folder found to fold case, on every platform.
        EXPECT_EQ(FoldedFileNameKey(c.a) == FoldedFileNameKey(c.b), c.one_file_on_windows);
#ifdef _WIN32
        EXPECT_EQ(FileNameKey(c.a) == FileNameKey(c.b), c.one_file_on_windows);
#else
        // Here the key is the name itself, so "a.txt" and "A.TXT" remain two files.
        EXPECT_EQ(FileNameKey(c.a), c.a);
        EXPECT_EQ(FileNameKey(c.b), c.b);
#endif
    }
}

}  // namespace
}  // namespace mervola::sys
