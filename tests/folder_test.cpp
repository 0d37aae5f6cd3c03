// Folder services on real temporary folders.
#include "platform/Folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/Failure.h"
#include "platform/System.h"
#include "tests/support/FailureNumber.h"
#include "tests/support/TempDir.h"

namespace mervola::folder {
namespace {

using Names = std::vector<std::string>;

// The listing promises no order of its own.
Names Listed(const std::string& folder, std::string_view pattern) {
    Names names = ListFiles(folder, pattern);
    // This is byte order, so the expected lists put "[1].eml" before "a.eml" and names beyond
    // ASCII last.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WildcardMatch, Patterns) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    // The pattern has to cover the whole name. A question mark takes one character, not one byte,
    // so "表" fits a single one although it is three bytes in UTF-8. Square brackets stand for
    // themselves. In "abcbd" against "a*b?" the first b leaves "cbd" for one question mark, so the
    // star has to widen to "bc" for the match to succeed; "abcbde" has two characters after its
    // last b and fails.
    const Case cases[] = {
        {"a.eml", "*.eml", true},
        {"A.EML", "*.eml", true},
        {"a.eml", "*.EmL", true},
        {"a.emlx", "*.eml", false},
        {"a.eml.bak", "*.eml", false},
        {".eml", "*.eml", true},
        {"x.eml", "?.eml", true},
        {"xy.eml", "?.eml", false},
        {"表.eml", "?.eml", true},
        {"表.eml", "??.eml", false},
        {"あい", "*??", true},
        {"あ", "*??", false},
        {"表ソ", "*ソ", true},
        {"[a].eml", "[a].eml", true},
        {"a.eml", "[a].eml", false},
        {"a.eml", "[a-z].eml", false},
        {"mail_photo.jpg", "mail_*", true},
        {"mail.jpg", "mail_*", false},
        {"abcbd", "a*b?", true},
        {"abcbde", "a*b?", false},
        {"aXbXc", "a*b*c", true},
        {"", "*", true},
        {"", "?", false},
        {"a", "", false},
        {"Ä.eml", "ä.eml", false},  // letters beyond ASCII keep their case
        {"ａ", "Ａ", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WildcardMatch(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST(EnumerationLess, FoldsAsciiToUpperThenCodePoints) {
    Names names = {"表.eml", "_x.eml", "b.eml", "~z", "a.eml", "Zz", "B.EML", "A.eml", "a", "é"};
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return EnumerationLess(a, b); });
    // "_x.eml" shows which way the case is folded: the underscore (0x5F) comes after Z (0x5A) but
    // before a (0x61), so folding to lower case would put it ahead of all the letters. A name that
    // is the beginning of another comes first, as "a" does before "A.eml".
    EXPECT_EQ(names, (Names{"a", "A.eml", "a.eml", "B.EML", "b.eml", "Zz", "_x.eml", "~z", "é",
                            "表.eml"}));
}

TEST(EnumerationLess, IsStrictAndBreaksCaseTiesByBytes) {
    // An equal pair has to give false both ways, because std::sort requires a strict order and has
    // undefined behaviour without one.
    EXPECT_FALSE(EnumerationLess("a.eml", "a.eml"));
    EXPECT_TRUE(EnumerationLess("A.eml", "a.eml"));
    EXPECT_FALSE(EnumerationLess("a.eml", "A.eml"));
    // The folded names decide before the bytes do. Folded, "A" is the beginning of "A.EML" and
    // comes first; comparing raw bytes would reverse the two, since A (0x41) is below a (0x61).
    EXPECT_TRUE(EnumerationLess("a", "A.eml"));
}

TEST(ListFiles, PlainFilesMatchingThePattern) {
    test::TempDir dir;
    for (const char* name : {"b.EML", "a.eml", "c.txt", "[1].eml", "表.eml", "noext", "sub/in.eml"})
        dir.Write(name, "x");
    // A folder whose name fits "*.eml", to show that the kind of the entry counts and not just its
    // name.
    CreateFolder(dir.Join("folder.eml"));

    EXPECT_EQ(Listed(dir.Path(), "*.eml"), (Names{"[1].eml", "a.eml", "b.EML", "表.eml"}));
    // The dot in the pattern is an ordinary character, so "noext" is left out here, unlike in the
    // old Windows reading of this pattern.
    EXPECT_EQ(Listed(dir.Path(), "*.*"), (Names{"[1].eml", "a.eml", "b.EML", "c.txt", "表.eml"}));
    EXPECT_EQ(Listed(dir.Path(), "[1].eml"), Names{"[1].eml"});
    // The match ignores ASCII case, but the name comes back as it is stored, not as the pattern
    // spells it.
    EXPECT_EQ(Listed(dir.Path(), "A.EML"), Names{"a.eml"});
    EXPECT_EQ(Listed(dir.Path(), "?.eml"), (Names{"a.eml", "b.EML", "表.eml"}));
    EXPECT_TRUE(ListFiles(dir.Path(), "sub*").empty());
    EXPECT_TRUE(ListFiles(dir.Path(), "folder*").empty());
}

TEST(ListFiles, MissingFolderListsNothing) {
    test::TempDir dir;
    // An empty result therefore does not prove that the folder exists. EnumerateFiles reports the
    // same situation as a failure.
    EXPECT_TRUE(ListFiles(dir.Join("missing"), "*").empty());
}

TEST(EnumerateFiles, EveryFileInDirectoryOrder) {
    test::TempDir dir;
    Names expected;
#ifdef _WIN32
    // Windows ignores case in file names by default, so a.eml and A.eml would be one file there;
    // this set leaves the pair out.
    for (const char* name : {"_x.eml", "b.eml", "A.eml", ".dot"}) dir.Write(name, "");
    expected = {".dot", "A.eml", "b.eml", "_x.eml"};
#else
    // names differing in case alone live side by side here
    for (const char* name : {"_x.eml", "a.eml", "A.eml", ".dot", "b.txt"}) dir.Write(name, "");
    expected = {".dot", "A.eml", "a.eml", "b.txt", "_x.eml"};
#endif
    dir.Write("sub/inner.eml", "");
    // Compared unsorted, because here the order is part of the result: the dot first, letters with
    // case folded, then the underscore. The file in "sub" must not appear.
    EXPECT_EQ(EnumerateFiles(dir.Path()), expected);
}

#ifndef _WIN32
// No file is hidden here: the listing and the enumeration see the same files.
TEST(ListFiles, DotFilesAreListed) {
    test::TempDir dir;
    dir.Write(".hidden.eml", "");
    dir.Write("plain.eml", "");
    EXPECT_EQ(ListFiles(dir.Path(), "*.eml"), (Names{".hidden.eml", "plain.eml"}));
    EXPECT_EQ(ListFiles(dir.Path(), "*.eml"), EnumerateFiles(dir.Path()));
}
#endif

TEST(EnumerateFiles, MissingFolderFailsWithTheOsNumber) {
    test::TempDir dir;
    const int number = test::FailureNumber([&] { EnumerateFiles(dir.Join("missing")); });
    EXPECT_NE(number, 0);
#ifndef _WIN32
    EXPECT_EQ(number, ENOENT);
#endif
}

TEST(CreateFolder, CreatesOneFolderOrFails) {
    test::TempDir dir;
    const std::string out = dir.Join("outemlMT");
    EXPECT_FALSE(NameExists(out));
    CreateFolder(out);
    EXPECT_TRUE(IsFolder(out));
    EXPECT_TRUE(NameExists(out));

    // An existing folder is a failure too, so a caller that accepts one has to look for it first.
    EXPECT_THROW(CreateFolder(out), Failure);
    // Just the last folder of a path is created. The parent is missing, so the call fails, and the
    // check at the end shows that the parent was not made along the way.
    const int number = test::FailureNumber([&] { CreateFolder(dir.Join("missing") + sys::kPathSep + "deeper"); });
    EXPECT_NE(number, 0);
#ifndef _WIN32
    EXPECT_EQ(number, ENOENT);
#endif
    EXPECT_FALSE(dir.Exists("missing"));
}

TEST(NameExists, FilesAndFolders) {
    test::TempDir dir;
    dir.Write("file.eml", "x");
    // Writing this file creates "sub", the folder that the checks below look at.
    dir.Write("sub/x", "");
    EXPECT_TRUE(NameExists(dir.Join("file.eml")));
    EXPECT_TRUE(NameExists(dir.Join("sub")));
    EXPECT_FALSE(NameExists(dir.Join("nothing")));
    // False from IsFolder covers both a plain file and a name that does not exist; NameExists is
    // what tells the two apart.
    EXPECT_FALSE(IsFolder(dir.Join("file.eml")));
    EXPECT_TRUE(IsFolder(dir.Join("sub")));
    EXPECT_FALSE(IsFolder(dir.Join("nothing")));
}

TEST(FileLength, BytesOfTheFile) {
    test::TempDir dir;
    dir.Write("empty", "");
    // Zero bytes count like all others, so the length cannot come from treating the content as
    // text that ends at the first one.
    dir.Write("表.bin", std::string(30001, '\0'));
    EXPECT_EQ(FileLength(dir.Join("empty")), 0);
    EXPECT_EQ(FileLength(dir.Join("表.bin")), 30001);
    // A missing file has to throw, since 0 is already the valid answer for an empty one.
    EXPECT_THROW(FileLength(dir.Join("missing")), Failure);
}

#ifndef _WIN32
TEST(FileLength, BeyondFourGibibytes) {
    test::TempDir dir;
    dir.Write("big", "");
    // This makes 5368709127 bytes. A length cut to 32 bits would come out as 1073741831 and fail
    // the comparison. The 5 is widened before the shift because the result does not fit in a
    // 32-bit int.
    const std::uintmax_t size = (std::uintmax_t{5} << 30) + 7;
    std::filesystem::resize_file(sys::ToFsPath(dir.Join("big")), size);  // sparse
    EXPECT_EQ(FileLength(dir.Join("big")), static_cast<std::int64_t>(size));
}
#endif

}  // namespace
}  // namespace mervola::folder
