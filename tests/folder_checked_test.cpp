// Listings that tell their failures, and renaming and removing files, on real
// temporary folders.
#include "platform/Folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Failure.h"
#include "platform/RawFile.h"
#include "platform/System.h"
#include "tests/support/TempDir.h"
#include "tests/support/FailureNumber.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace mervola::folder {
namespace {

using test::FailureNumber;
using test::CreateNumber;
using test::OpenNumber;

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using Unreadable = std::vector<UnreadableEntry>;

// Exercises listing, renaming and removing on temporary folders, and checks both what is left on
// disk and which failure number comes out. ListFolder and EnumerateFolder are held against the
// older ListFiles and EnumerateFiles and against each other, for names, lengths and entries whose
// status cannot be read. ReplaceFile and RemoveFile are then tried on free names, taken names,
// folders and links. The tests take 0 from FailureNumber to mean that nothing failed. Exact errno
// values and links are checked outside Windows only.
Names Sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
}


TEST(ListFolder, AReadableFolderListsWhatListFilesLists) {
    test::TempDir dir;
    // The file inside "sub" is there to be missed: neither the folder nor what it holds may turn
    // up in a listing.
    for (const char* name : {"b.EML", "a.eml", "c.txt", "表.eml", "sub/in.eml"}) dir.Write(name, "x");
    // The last pattern matches none of the files, so the two listings also have to agree on an
    // empty result.
    for (const char* pattern : {"*.eml", "*.*", "?.eml", "none*"}) {
        SCOPED_TRACE(pattern);
        const Listing found = ListFolder(dir.Path(), pattern);
        // Both sides are sorted because a pattern listing promises no order. The enumerations
        // further down are compared unsorted, so there the order has to agree too.
        EXPECT_EQ(Sorted(found.names), Sorted(ListFiles(dir.Path(), pattern)));
        EXPECT_TRUE(found.unreadable.empty());
    }
    EXPECT_EQ(Sorted(ListFolder(dir.Path(), "*.eml").names), (Names{"a.eml", "b.EML", "表.eml"}));
    const Listing all = EnumerateFolder(dir.Path());
    EXPECT_EQ(all.names, EnumerateFiles(dir.Path()));
    EXPECT_TRUE(all.unreadable.empty());
}

// Each name with the length of its own file, whichever way the names are
// sorted; a listing that leaves plain files' status unread lists the same
// names, their lengths known or unknown, and reads a link's.
TEST(ListFolder, ListingsGiveEachFileItsLength) {
    test::TempDir dir;
    std::vector<std::pair<std::string, std::int64_t>> files;
    for (const char* name : {"m.eml", "B.eml", "a.txt", "z.eml", "表.eml", "c.EML", "d.eml", "0.x"}) {
        // Lengths run 7, 1007, 2007 and so on, all different, so a length attached to the wrong
        // name shows up. The size is taken before the new entry is added, which gives the first
        // file 7.
        const std::size_t length = files.size() * 1000 + 7;
        dir.Write(name, std::string(length, 'x'));
        files.emplace_back(name, static_cast<std::int64_t>(length));
    }
    dir.Write("sub/in.eml", "x");
#ifndef _WIN32
    // A link counts as a file with the length of its target: 7, from m.eml, the first file made,
    // and not the length of the path stored in the link.
    fs::create_symlink(dir.Join("m.eml"), dir.Join("link.eml"));
    files.emplace_back("link.eml", 7);
#endif
    std::sort(files.begin(), files.end());
    // Names and lengths are parallel lists. Using at() makes a length list that is too short throw
    // instead of reading past its end. Sorting the pairs keeps each length with its name.
    const auto pairs = [](const Listing& found) {
        std::vector<std::pair<std::string, std::int64_t>> got;
        for (std::size_t i = 0; i < found.names.size(); ++i) got.emplace_back(found.names[i], found.lengths.at(i));
        std::sort(got.begin(), got.end());
        return got;
    };
    const Listing every = ListFolder(dir.Path(), "*");
    EXPECT_EQ(pairs(every), files);
    EXPECT_EQ(pairs(EnumerateFolder(dir.Path())), files);

    const Listing quick = ListFolder(dir.Path(), "*", Statuses::kWhereKindUnknown);
    // Compared without sorting, so reading fewer statuses may change neither the names nor their
    // order.
    EXPECT_EQ(quick.names, every.names);
    std::vector<std::pair<std::string, std::int64_t>> visited;
    // The name arrives as a view; emplace_back copies it into a string, so it can be used after
    // the callback has returned.
    ForEachFile(dir.Path(), Statuses::kWhereKindUnknown,
                [&](std::string_view name, std::int64_t length) { visited.emplace_back(name, length); });
    std::sort(visited.begin(), visited.end());
    EXPECT_EQ(visited, pairs(quick));
    for (std::size_t i = 0; i < quick.names.size(); ++i) {
        SCOPED_TRACE(quick.names[i]);
        // A plain file may come back with an unknown length, but a known one has to be right. The
        // link gets no such allowance, since its entry alone does not tell what it points to.
        if (quick.lengths[i] != kUnknownLength || quick.names[i] == "link.eml") {
            EXPECT_EQ(quick.lengths[i], every.lengths[i]);
        }
    }
}

TEST(ListFolder, AFolderThatCannotBeReadIsTheOsFailure) {
    test::TempDir dir;
    dir.Write("file.eml", "x");
    // One path does not exist and the other is a plain file, two different reasons why a folder
    // cannot be opened.
    for (const std::string& folder : {dir.Join("missing"), dir.Join("file.eml")}) {
        SCOPED_TRACE(folder);
        const int listed = FailureNumber([&] { ListFolder(folder, "*.eml"); });
        const int enumerated = FailureNumber([&] { EnumerateFolder(folder); });
        EXPECT_NE(listed, 0);
        // Both listings have to give the same number, so a caller may swap one for the other
        // without changing what is reported.
        EXPECT_EQ(listed, enumerated);
#ifndef _WIN32
        EXPECT_EQ(listed, folder == dir.Join("missing") ? ENOENT : ENOTDIR);
#endif
        EXPECT_TRUE(ListFiles(folder, "*.eml").empty());  // the old listing stays silent
    }
}

#ifndef _WIN32
TEST(ListFolder, EntriesWhoseStatusCannotBeReadAreReported) {
    test::TempDir dir;
    dir.Write("a.eml", "x");
    dir.Write("z.txt", "x");
    fs::create_symlink(dir.Join("gone"), dir.Join("dangling.eml"));
    // A link that points to itself cannot be resolved, which gives ELOOP; the links to "gone" give
    // ENOENT because that target is never made.
    fs::create_symlink(dir.Join("loop.eml"), dir.Join("loop.eml"));
    fs::create_symlink(dir.Join("gone"), dir.Join("dangling.txt"));

    const Listing emls = ListFolder(dir.Path(), "*.eml");
    EXPECT_EQ(emls.names, Names{"a.eml"});
    // The pattern applies to unreadable entries as well: dangling.txt is missing here and appears
    // in the full enumeration below. The list is compared as it comes, so its order by name is
    // part of the check.
    EXPECT_EQ(emls.unreadable, (Unreadable{{"dangling.eml", ENOENT}, {"loop.eml", ELOOP}}));

    const Listing all = EnumerateFolder(dir.Path());
    EXPECT_EQ(all.names, (Names{"a.eml", "z.txt"}));
    EXPECT_EQ(all.unreadable, (Unreadable{{"dangling.eml", ENOENT}, {"dangling.txt", ENOENT},
                                          {"loop.eml", ELOOP}}));
}

TEST(ListFolder, PermissionsRefused) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    test::TempDir dir;
    dir.Write("locked/a.eml", "x");
    dir.Write("blind/b.eml", "x");
    // Mode 0 stops the folder from being opened at all, so the whole listing fails. Both folders
    // get 0700 back at the end, because files cannot be deleted from a folder without write and
    // search permission.
    ASSERT_EQ(::chmod(dir.Join("locked").c_str(), 0), 0);
    ASSERT_EQ(::chmod(dir.Join("blind").c_str(), 0444), 0);  // names, but no status
    EXPECT_EQ(FailureNumber([&] { ListFolder(dir.Join("locked"), "*.eml"); }), EACCES);
    // With read but no search permission the call still returns: b.eml moves to the unreadable
    // entries with EACCES instead of making the whole listing fail.
    const Listing blind = ListFolder(dir.Join("blind"), "*.eml");
    EXPECT_TRUE(blind.names.empty());
    EXPECT_EQ(blind.unreadable, (Unreadable{{"b.eml", EACCES}}));
    ::chmod(dir.Join("locked").c_str(), 0700);
    ::chmod(dir.Join("blind").c_str(), 0700);
}
#endif

TEST(ReplaceFile, RenamesOverAFileOrAFreeName) {
    struct Case {
        const char* what;
        bool taken;
    };
    for (const Case c : {Case{"free name", false}, Case{"over a file", true}}) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        dir.Write("a.jpg.part", "new bytes");
        // 17 bytes against the 9 of the new file. Writing over the old content without cutting it
        // would leave a tail, which the comparison of the content would show.
        if (c.taken) dir.Write("a.jpg", "old, longer bytes");
        ReplaceFile(dir.Join("a.jpg.part"), dir.Join("a.jpg"));
        // One name left also proves that the .part name is gone, so the file was moved and not
        // copied.
        EXPECT_EQ(dir.Names(), Names{"a.jpg"});
        EXPECT_EQ(dir.Read("a.jpg"), "new bytes");
    }
}

TEST(ReplaceFile, AFolderAtTheNameIsRefusedAndBothStay) {
    test::TempDir dir;
    dir.Write("a.jpg.part", "new");
    // Writing a file below a.jpg makes that name a folder with something in it.
    dir.Write("a.jpg/inner", "kept");
    const int number = FailureNumber([&] { ReplaceFile(dir.Join("a.jpg.part"), dir.Join("a.jpg")); });
    EXPECT_NE(number, 0);
    // The name itself is fine and merely taken by a folder, so the failure must not be reported as
    // a bad file name.
    EXPECT_NE(number, kFailBadFileName.number);
#ifndef _WIN32
    EXPECT_EQ(number, EISDIR);
#endif
    EXPECT_EQ(dir.Read("a.jpg.part"), "new");
    EXPECT_EQ(dir.Read("a.jpg/inner"), "kept");
}

TEST(ReplaceFile, FailuresAsTheCreateGivesThem) {
    test::TempDir dir;
    dir.Write("a.part", "x");
    struct Case {
        std::string to;
        int number;
    };
    // 300 letters and ".gif" make 304 characters, more than the 255 that common file systems allow
    // in a name. The expected number is the program's own for a bad name, not the errno.
    std::vector<Case> cases = {
        {std::string(300, 'x') + ".gif", kFailBadFileName.number},
#ifdef _WIN32
        {"a|b.gif", kFailBadFileName.number},
        {"a<b>.gif", kFailBadFileName.number},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        EXPECT_EQ(FailureNumber([&] { ReplaceFile(dir.Join("a.part"), dir.Join(c.to)); }), c.number);
        // the same name to a create
        EXPECT_EQ(FailureNumber([&] {
                      // Creating under the same name has to fail with the same number, so a bad
                      // name is reported alike whether it is met at the create or at the rename.
                      OutputFile out;
                      out.Create(dir.Join(c.to));
                  }),
                  c.number);
        EXPECT_EQ(dir.Read("a.part"), "x");
    }
    // Here the source is missing and the target name is good, so the plain OS number comes
    // through.
    const int missing = FailureNumber([&] { ReplaceFile(dir.Join("none"), dir.Join("b")); });
    EXPECT_NE(missing, 0);
#ifndef _WIN32
    EXPECT_EQ(missing, ENOENT);
#endif
}

TEST(RemoveFile, RemovesOneFileOrFails) {
    test::TempDir dir;
    dir.Write("a.part", "x");
    dir.Write("b", "y");
    RemoveFile(dir.Join("a.part"));
    EXPECT_EQ(dir.Names(), Names{"b"});
    // The file is already gone, and removing it a second time is a failure, not a silent success.
    const int number = FailureNumber([&] { RemoveFile(dir.Join("a.part")); });
    EXPECT_NE(number, 0);
#ifndef _WIN32
    EXPECT_EQ(number, ENOENT);
#endif
}

#ifndef _WIN32
TEST(ReplaceFile, ALinkAtTheNameIsItselfReplaced) {
    // The target is in a folder of its own, so the listing of dir shows just what happens to the
    // link.
    test::TempDir outside;
    test::TempDir dir;
    outside.Write("victim", "precious");
    dir.Write("a.jpg.part", "new");
    fs::create_symlink(outside.Join("victim"), dir.Join("a.jpg"));
    // The rename acts on the name and does not follow the link. Had it written through it,
    // "victim" would now hold the new bytes.
    ReplaceFile(dir.Join("a.jpg.part"), dir.Join("a.jpg"));
    EXPECT_FALSE(fs::is_symlink(dir.Join("a.jpg")));
    EXPECT_EQ(dir.Read("a.jpg"), "new");
    EXPECT_EQ(outside.Read("victim"), "precious");
}

TEST(RemoveFile, ALinkGoesItsTargetStays) {
    test::TempDir outside;
    test::TempDir dir;
    outside.Write("victim", "precious");
    fs::create_symlink(outside.Join("victim"), dir.Join("a.part"));
    RemoveFile(dir.Join("a.part"));
    EXPECT_TRUE(dir.Names().empty());
    EXPECT_EQ(outside.Read("victim"), "precious");
}
#endif

}  // namespace
}  // namespace mervola::folder
