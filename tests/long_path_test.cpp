// Windows paths past the old limit of 260 characters: the paths the code
// builds (the mail folder, the output folder, a file in it) get the long-path
// prefix once they are long, and keep the file's name as Windows stores it.
#include <gtest/gtest.h>

#include <string>

#include "platform/Folder.h"
#include "platform/RawFile.h"
#include "platform/System.h"
#include "tests/support/TempDir.h"

namespace mervola {
namespace {

TEST(WindowsLongPath, LongPathsGetThePrefixOthersStayAsTheyAre) {
    const std::string folder = "C:\\mail\\" + std::string(231, 'm') + "\\outemlMT";
    const std::string file = std::string(60, 'a') + "_x.txt";
    const std::string tree = std::string(300, 'd');
    struct Case {
        std::string path, expected;
    };
    const Case cases[] = {
        {"C:\\mail\\outemlMT\\a_x.txt", "C:\\mail\\outemlMT\\a_x.txt"},  // short
        {folder, "\\\\?\\" + folder},                     // the folder's own limit is 248
        {folder + "\\" + file, "\\\\?\\" + folder + "\\" + file},
        {"C:/mail/" + tree + "/a_x.txt", "\\\\?\\C:\\mail\\" + tree + "\\a_x.txt"},
        {"\\\\server\\share\\" + tree, "\\\\?\\UNC\\server\\share\\" + tree},
        {"\\\\?\\C:\\" + tree, "\\\\?\\C:\\" + tree},      // a prefix already
        {tree + "\\a_x.txt", tree + "\\a_x.txt"},          // relative: nothing to anchor
        {"C:\\" + tree + "\\a_x.txt. .", "\\\\?\\C:\\" + tree + "\\a_x.txt"},  // stored name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 40));
        EXPECT_EQ(sys::WindowsLongPath(c.path), c.expected);
    }
    // counted in UTF-16 units: 120 characters of three bytes are 120 units
    const std::string kana = "C:\\" + [] { std::string s; for (int i = 0; i < 120; ++i) s += "あ"; return s; }();
    EXPECT_EQ(sys::WindowsLongPath(kana), kana);
}

#ifdef _WIN32
// A file past 260 characters is made, named, read and removed through the
// platform's own calls.
TEST(WindowsLongPath, FilesPastTheOldLimitAreMadeAndRead) {
    test::TempDir dir;
    const std::string deep = dir.Join(std::string(150, 'd'));
    folder::CreateFolder(deep);
    const std::string sub = deep + "\\" + std::string(150, 'e');
    folder::CreateFolder(sub);
    const std::string path = sub + "\\" + std::string(40, 'f') + "_x.txt";
    ASSERT_GT(path.size(), 300u);
    OutputFile out;
    out.Create(path);
    out.Write("long", 4);
    out.Close();
    EXPECT_EQ(folder::FileLength(path), 4);
    folder::ReplaceFile(path, path + ".b");
    InputFile in;
    in.Open(path + ".b");
    char buffer[8];
    EXPECT_EQ(in.Read(buffer, sizeof buffer), 4u);
    in.Close();
    folder::RemoveFile(path + ".b");
    EXPECT_FALSE(folder::NameExists(path + ".b"));
}
#endif

}  // namespace
}  // namespace mervola
