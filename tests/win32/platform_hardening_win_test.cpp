// What only the Windows layer does about hostile names: devices behind file
// names, reparse points at the name, folders and devices opened as mails.
#include <gtest/gtest.h>

#include "platform/win32/WinApi.h"

#include <string>

#include "platform/Failure.h"
#include "platform/Folder.h"
#include "platform/RawFile.h"
#include "platform/System.h"
#include "platform/win32/WinText.h"
#include "tests/support/TempDir.h"
#include "tests/support/FailureNumber.h"

namespace mervola {
namespace {

using test::FailureNumber;
using test::CreateNumber;
using test::OpenNumber;



// Tries names and handles that are no plain disk file against creating, opening, renaming,
// removing and printing, and checks the error number as well as what is left on disk. CreateNumber
// and OpenNumber turn a call's outcome into a number, 0 for success and the failure's own number
// otherwise, so a single comparison covers both. File contents are read back through the TempDir,
// which shows whether a refused call changed something.
TEST(WindowsHardening, DeviceNamesAreNoFilesToCreate) {
    test::TempDir dir;
    for (const char* name : {"NUL.jpg", "nul", "CON.txt", "aux.gif"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(sys::IsDeviceName(name));
        EXPECT_EQ(CreateNumber(dir.Join(name), CreateMode::kReplace), kFailBadFileName.number);
        EXPECT_EQ(CreateNumber(dir.Join(name), CreateMode::kNew), kFailBadFileName.number);
    }
    dir.Write("a.part", "x");
    try {
        // A Failure is the passing path here; FAIL() is reached when the call returns, and it
        // leaves the test at once.
        folder::ReplaceFile(dir.Join("a.part"), dir.Join("NUL.jpg"));
        FAIL() << "renamed to a device";
    } catch (const Failure& e) {
        EXPECT_EQ(e.Number(), kFailBadFileName.number);
    }
    // The source must outlive the refused rename with its content.
    EXPECT_EQ(dir.Read("a.part"), "x");
}

TEST(WindowsHardening, OnlyDiskFilesOpenAsMails) {
    test::TempDir dir;
    dir.Write("mail.eml", "From: a\r\n");
    // Writing a file below it makes folder.eml a folder with a mail's extension.
    dir.Write("folder.eml\\inner", "");
    EXPECT_EQ(OpenNumber(dir.Join("mail.eml")), 0);
    // The device and the folder give different system errors, so the numbers also tell which check
    // refused the name.
    EXPECT_EQ(OpenNumber(dir.Join("NUL.eml")), ERROR_NOT_SUPPORTED);
    EXPECT_EQ(OpenNumber(dir.Join("folder.eml")), ERROR_ACCESS_DENIED);
}

TEST(WindowsHardening, NewNamesMustBeFree) {
    test::TempDir dir;
    dir.Write("a.log", "old");
    EXPECT_EQ(CreateNumber(dir.Join("a.log"), CreateMode::kNew), ERROR_FILE_EXISTS);
    EXPECT_EQ(dir.Read("a.log"), "old");
    EXPECT_EQ(CreateNumber(dir.Join("b.log"), CreateMode::kNew), 0);
    EXPECT_EQ(dir.Read("b.log"), "new");
    EXPECT_EQ(CreateNumber(dir.Join("a.log"), CreateMode::kReplace), 0);
    EXPECT_EQ(dir.Read("a.log"), "new");
}

TEST(WindowsHardening, AReparsePointAtTheNameIsNeverWrittenThrough) {
    test::TempDir outside;
    test::TempDir dir;
    outside.Write("victim", "precious");
    const std::wstring link = win::Widen(dir.Join("a.log"));
    // Making a link can need a privilege the account lacks, so that skips the test and does not
    // fail it.
    if (!::CreateSymbolicLinkW(link.c_str(), win::Widen(outside.Join("victim")).c_str(), 0))
        GTEST_SKIP() << "no symbolic links here (error " << ::GetLastError() << ")";
    // GetFileAttributesW reports the link itself, not its target.
    const DWORD attributes = ::GetFileAttributesW(link.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        GTEST_SKIP() << "links here are no reparse points";
    // The two modes refuse differently: replacing rejects the link as a bad name, creating anew
    // finds the name taken.
    EXPECT_EQ(CreateNumber(dir.Join("a.log"), CreateMode::kReplace), kFailBadFileName.number);
    EXPECT_EQ(CreateNumber(dir.Join("a.log"), CreateMode::kNew), ERROR_FILE_EXISTS);
    EXPECT_EQ(outside.Read("victim"), "precious");
}

TEST(WindowsHardening, FailedStandardOutputIsTold) {
    test::TempDir dir;
    dir.Write("read-only.txt", "");
    // A handle opened for reading makes a write to it fail.
    const HANDLE read_only =
        ::CreateFileW(win::Widen(dir.Join("read-only.txt")).c_str(), GENERIC_READ, FILE_SHARE_READ,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(read_only, INVALID_HANDLE_VALUE);
    const HANDLE saved = ::GetStdHandle(STD_OUTPUT_HANDLE);
    std::fflush(stdout);
    ::SetStdHandle(STD_OUTPUT_HANDLE, read_only);
    // The result is kept and checked after the real output handle is back in place.
    const bool printed = sys::PrintOut("表ソ完了\n");
    ::SetStdHandle(STD_OUTPUT_HANDLE, saved);
    ::CloseHandle(read_only);
    EXPECT_FALSE(printed);
    EXPECT_EQ(dir.Read("read-only.txt"), "");
}

TEST(WindowsHardening, WatchingStopSignalsStartsClear) {
    sys::WatchStopSignals();
    EXPECT_FALSE(sys::StopSignalled());
    sys::WatchStopSignals();  // a second watch installs nothing twice
    EXPECT_FALSE(sys::StopSignalled());
}

TEST(WindowsHardening, RenameOverAFileAndRemove) {
    test::TempDir dir;
    dir.Write("a.part", "new");
    // Longer than the new content, so a tail left behind would show in the comparison.
    dir.Write("a.jpg", "old, longer");
    folder::ReplaceFile(dir.Join("a.part"), dir.Join("a.jpg"));
    EXPECT_EQ(dir.Read("a.jpg"), "new");
    EXPECT_FALSE(dir.Exists("a.part"));
    folder::RemoveFile(dir.Join("a.jpg"));
    EXPECT_FALSE(dir.Exists("a.jpg"));
    try {
        folder::RemoveFile(dir.Join("a.jpg"));
        FAIL() << "removed twice";
    } catch (const Failure& e) {
        EXPECT_EQ(e.Number(), ERROR_FILE_NOT_FOUND);
    }
}

}  // namespace
}  // namespace mervola
