// Files created without following links and mails opened without waiting, on
// real temporary folders.
#include "platform/RawFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Failure.h"
#include "platform/System.h"
#include "tests/support/TempDir.h"
#include "tests/support/FailureNumber.h"
#include "tests/support/ChildProcess.h"

#ifndef _WIN32
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace mervola {
namespace {

using test::FailureNumber;
using test::CreateNumber;
using test::OpenNumber;
#ifndef _WIN32
using test::InChild;
#endif

namespace fs = std::filesystem;


#ifdef _WIN32
constexpr int kExists = 80;  // ERROR_FILE_EXISTS
#else
// The tests compare failure numbers directly, so the code for a name that is already taken has to
// be the one the platform itself reports; here that is an errno value.
constexpr int kExists = EEXIST;
#endif

TEST(OutputFileCreate, ModesOverFreeAndTakenNames) {
    struct Case {
        const char* what;
        CreateMode mode;
        bool taken;
        // 0 stands for a create that succeeded.
        int number;
        const char* content;  // of the name afterwards
    };
    const Case cases[] = {
        {"replace, free name", CreateMode::kReplace, false, 0, "new"},
        {"replace empties a longer file", CreateMode::kReplace, true, 0, "new"},
        {"new, free name", CreateMode::kNew, false, 0, "new"},
        {"new keeps an existing file", CreateMode::kNew, true, kExists, "old file, longer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that a file left by one case cannot make the name taken
        // in the next.
        test::TempDir dir;
        if (c.taken) dir.Write("a.txt", "old file, longer");
        EXPECT_EQ(CreateNumber(dir.Join("a.txt"), c.mode), c.number);
        // The old content is 16 bytes and the new one 3, so a create that failed to empty the file
        // would leave "new file, longer" and be caught here.
        EXPECT_EQ(dir.Read("a.txt"), c.content);
    }
}

// Calls Create without a mode over an existing file: getting "x" back shows that the default
// neither refuses the taken name nor keeps the tail of the old bytes.
TEST(OutputFileCreate, DefaultModeReplaces) {
    test::TempDir dir;
    dir.Write("a.txt", "old bytes");
    OutputFile out;
    out.Create(dir.Join("a.txt"));
    out.Write("x", 1);
    out.Close();
    EXPECT_EQ(dir.Read("a.txt"), "x");
}

TEST(OutputFileCreate, AFolderAtTheNameIsTheOsFailure) {
    test::TempDir dir;
    // Writing a file below sub.txt is what makes sub.txt a folder.
    dir.Write("sub.txt/inner", "");
    for (const CreateMode mode : {CreateMode::kReplace, CreateMode::kNew}) {
        const int number = CreateNumber(dir.Join("sub.txt"), mode);
        EXPECT_NE(number, 0);
        // The exact number is left open, as it can differ by mode and platform; it only must not
        // be the number used for refused links and pipes.
        EXPECT_NE(number, kFailBadFileName.number);
    }
    EXPECT_EQ(dir.Read("sub.txt/inner"), "");
}

#ifndef _WIN32
// A link planted at the name must not carry the bytes outside the folder.
TEST(OutputFileCreate, NeverThroughALinkAtTheName) {
    struct Case {
        const char* what;
        CreateMode mode;
        bool target_exists;
        int number;
    };
    const Case cases[] = {
        {"replace, link to a file", CreateMode::kReplace, true, kFailBadFileName.number},
        {"replace, dangling link", CreateMode::kReplace, false, kFailBadFileName.number},
        {"new, link to a file", CreateMode::kNew, true, EEXIST},
        {"new, dangling link", CreateMode::kNew, false, EEXIST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The target lies in a folder of its own, so a create that followed the link would be seen
        // to change something outside dir.
        test::TempDir outside;
        test::TempDir dir;
        if (c.target_exists) outside.Write("victim", "precious");
        fs::create_symlink(outside.Join("victim"), dir.Join("抽出結果.log"));

        EXPECT_EQ(CreateNumber(dir.Join("抽出結果.log"), c.mode), c.number);
        if (c.target_exists) {
            EXPECT_EQ(outside.Read("victim"), "precious");
        } else {
            // Opening through a dangling link would create its target, so the victim must still be
            // absent.
            EXPECT_FALSE(outside.Exists("victim"));
        }
        // The refusal must also leave the link in place, not swap it for a regular file.
        EXPECT_TRUE(fs::is_symlink(dir.Join("抽出結果.log")));
    }
}

// A hard link looks like an ordinary file at its name, and only its link count of 2 gives it away.
// The content check matters as much as the number: emptying the file before looking at the count
// would already have destroyed the victim.
TEST(OutputFileCreate, ASecondHardLinkIsRefusedUntouched) {
    test::TempDir outside;
    test::TempDir dir;
    outside.Write("victim", "precious");
    fs::create_hard_link(outside.Join("victim"), dir.Join("a.jpg"));
    EXPECT_EQ(CreateNumber(dir.Join("a.jpg"), CreateMode::kReplace), kFailBadFileName.number);
    EXPECT_EQ(outside.Read("victim"), "precious");
}



TEST(OutputFileCreate, AFifoAtTheNameIsRefusedWithoutWaiting) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.Join("a.jpg").c_str(), 0600), 0);
    // Opening a pipe for writing normally blocks until a reader comes, so the attempt runs in a
    // child process, which exits with 0 only if both modes gave their expected number.
    const int status = InChild([&] {
        return CreateNumber(dir.Join("a.jpg"), CreateMode::kReplace) == kFailBadFileName.number &&
                       CreateNumber(dir.Join("a.jpg"), CreateMode::kNew) == EEXIST
                   ? 0
                   : 1;
    });
    // WEXITSTATUS has a meaning only for a child that exited by itself, so this has to hold before
    // the next check.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(InputFileOpen, OnlyRegularFilesAndNeverWaiting) {
    test::TempDir dir;
    dir.Write("mail.eml", "From: a\r\n");
    dir.Write("folder.eml/inner", "");
    ASSERT_EQ(::mkfifo(dir.Join("fifo.eml").c_str(), 0600), 0);
    fs::create_symlink(dir.Join("mail.eml"), dir.Join("link.eml"));
    fs::create_symlink(dir.Join("fifo.eml"), dir.Join("fifo-link.eml"));
    struct Case {
        std::string path;
        int number;
    };
    // The kind is judged behind the link: link.eml opens, while fifo-link.eml fails just like the
    // pipe it leads to. /dev/null would not block, yet it is refused for not being a regular file.
    const std::vector<Case> cases = {
        {dir.Join("mail.eml"), 0},
        {dir.Join("link.eml"), 0},  // a link to a mail is the mail
        {dir.Join("folder.eml"), EISDIR},
        {dir.Join("fifo.eml"), ENOTSUP},
        {dir.Join("fifo-link.eml"), ENOTSUP},
        {"/dev/null", ENOTSUP},
        {dir.Join("none.eml"), ENOENT},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        const int status = InChild([&] { return OpenNumber(cases[i].path) == cases[i].number ? 0 : 1; });
        // A child ended by a signal stops the whole test at this path, whereas a wrong number
        // below is noted and the remaining paths still run.
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

TEST(InputFileOpen, ReadsWaitAgainAfterTheOpen) {
    test::TempDir dir;
    dir.Write("mail.eml", std::string(100000, 'm'));
    InputFile in;
    in.Open(dir.Join("mail.eml"));
    std::string got;
    // Much smaller than the mail, so one read cannot finish it: 100000 bytes take at least 25
    // reads, 24 full ones and 1696 bytes more. The loop ends when Read returns 0.
    char buffer[4096];
    while (const std::size_t n = in.Read(buffer, sizeof buffer)) got.append(buffer, n);
    EXPECT_EQ(got, std::string(100000, 'm'));
}
#endif

}  // namespace
}  // namespace mervola
