// What only the Windows layer does: file attributes, the bad-name errors of the
// wide API, the settings directory beside the exe, the console's encoding.
#include <gtest/gtest.h>

#include "platform/win32/WinApi.h"

#include <algorithm>
#include <cstdio>
#include <io.h>

#include "form/m_fld_diag.h"
#include "platform/Codepage.h"
#include "platform/Failure.h"
#include "platform/Folder.h"
#include "platform/RawFile.h"
#include "platform/System.h"
#include "platform/win32/WinText.h"
#include "tests/support/TempDir.h"

namespace mervola {
namespace {

using Names = std::vector<std::string>;

// Checks folder listing, file creation, the settings directory, system error texts and redirected
// output as the Windows layer gives them. Paths go in as UTF-8 and reach the wide API through
// win::Widen. Expected failures are caught as Failure and compared by number. SetAttributes reads
// the bits back after setting them, because a file system can accept the call and drop them; the
// listing test then skips.
bool SetAttributes(const std::string& path, DWORD attributes) {
    return ::SetFileAttributesW(win::Widen(path).c_str(), attributes) &&
           (::GetFileAttributesW(win::Widen(path).c_str()) & attributes) == attributes;
}

TEST(WindowsFolder, ListingLeavesOutHiddenAndSystemFilesTheEnumerationKeepsThem) {
    test::TempDir dir;
    for (const char* n : {"a.eml", "hidden.eml", "system.eml", "表示.eml", "x.emlx"})
        dir.Write(n, "x");
    dir.Write("sub.eml\\inner.eml", "x");
    if (!SetAttributes(dir.Join("hidden.eml"), FILE_ATTRIBUTE_HIDDEN) ||
        !SetAttributes(dir.Join("system.eml"), FILE_ATTRIBUTE_SYSTEM))
        GTEST_SKIP() << "this file system keeps no DOS attributes";

    // Sorted first, so the order ListFiles returns does not matter here; the comparison below for
    // EnumerateFiles does include its order.
    Names listed = folder::ListFiles(dir.Path(), "*.eml");
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (Names{"a.eml", "表示.eml"}));  // no x.emlx through a short name
    EXPECT_EQ(folder::EnumerateFiles(dir.Path()),
              (Names{"a.eml", "hidden.eml", "system.eml", "x.emlx", "表示.eml"}));
    // sub.eml is a folder: its name counts as taken although neither result above lists it.
    EXPECT_TRUE(folder::NameExists(dir.Join("sub.eml")));
    EXPECT_TRUE(folder::NameExists(dir.Join("hidden.eml")));
}

TEST(WindowsFolder, EnumeratingAMissingFolderIsTheOsFailure) {
    test::TempDir dir;
    try {
        folder::EnumerateFiles(dir.Join("missing"));
        FAIL() << "no failure";
    } catch (const Failure& e) {
        // The search runs inside the missing folder, so the system reports a missing path and not
        // a missing file.
        EXPECT_EQ(e.Number(), ERROR_PATH_NOT_FOUND);
    }
}

TEST(WindowsRawFile, NamesTheFileSystemRefusesAreFailure52OthersKeepTheirNumber) {
    test::TempDir dir;
    struct Case {
        std::string name;
        int number;
    };
    // A name part of 300 characters is over the file system's limit of 255, in the file name as
    // well as in a folder before it. The last case is a well-formed name and keeps the system's
    // number.
    const Case cases[] = {
        {"a|b.gif", kFailBadFileName.number},
        {"a<b>.gif", kFailBadFileName.number},
        {"a?.gif", kFailBadFileName.number},
        {std::string(300, 'x') + ".gif", kFailBadFileName.number},
        {std::string(300, 'd') + "\\a.gif", kFailBadFileName.number},
        {"missing\\a.gif", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputFile out;
        try {
            out.Create(dir.Join(c.name));
            FAIL() << "created";
        } catch (const Failure& e) {
            EXPECT_EQ(e.Number(), c.number);
        }
    }
    InputFile in;
    try {
        in.Open(dir.Join("none.eml"));
        FAIL() << "opened";
    } catch (const Failure& e) {
        EXPECT_EQ(e.Number(), ERROR_FILE_NOT_FOUND);
    }
}

TEST(WindowsRawFile, JapaneseNamesWhateverTheCodePage) {
    test::TempDir dir;
    // In CP932 the second byte of 表 and of ソ is 0x5C, the backslash, so handling this path
    // bytewise in that code page would split it.
    const std::string path = dir.Join("抽出結果表ソ.log");
    OutputFile out;
    out.Create(path);
    out.Write("abc", 3);
    out.Close();
    EXPECT_EQ(folder::FileLength(path), 3);
    EXPECT_EQ(dir.Read("抽出結果表ソ.log"), "abc");
}

TEST(WindowsSystem, AppDirIsTheExesFolderWithOneTrailingSeparator) {
    wchar_t exe[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::string expected = win::Narrow(exe);
    // Keeps the text up to and including the last backslash: "C:\a\b.exe" becomes "C:\a\".
    expected.resize(expected.rfind('\\') + 1);
    EXPECT_EQ(AppDir(), expected);
    EXPECT_NE(AppDir().substr(AppDir().size() - 2), "\\\\");
}

TEST(WindowsSystem, ErrorTextsComeFromTheSystem) {
    const std::string text = sys::ErrorText(ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text, sys::ErrorText(ERROR_ACCESS_DENIED));
    // System messages end in a line break, which has to be cut off.
    EXPECT_NE(text.back(), '\n');
}

// Redirected, standard output carries CP932 bytes, as Japanese programs expect.
TEST(WindowsSystem, RedirectedOutputIsCp932) {
    test::TempDir dir;
    const std::string path = dir.Join("out.txt");
    // Text still buffered would otherwise land in the file once descriptor 1 points there.
    std::fflush(stdout);
    // Holds on to the real output, so that _dup2 can put it back below.
    const int saved = _dup(1);
    FILE* file = _wfopen(win::Widen(path).c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    _dup2(_fileno(file), 1);
    sys::PrintOut("表ソ完了\n");
    _dup2(saved, 1);
    _close(saved);
    std::fclose(file);
    EXPECT_EQ(dir.Read("out.txt"), cp932::FromUtf8("表ソ完了\n"));
}

}  // namespace
}  // namespace mervola
