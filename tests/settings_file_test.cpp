/*
 * Checks how the window's settings are loaded from and saved to Mervola64.ini. Load tests write a
 * file into a temporary folder, start a fresh window, load into its form and read the controls
 * back as one comparable value. Save tests set the controls, save, then check the file's text or
 * load it into a window that has not seen the values. Message boxes are recorded by the scripted
 * window, so the tests also tell a silent result from a reported one. The last test goes through
 * the public procedures, whose path comes from AppDir() and so outlives a single test.
 */
#include "form/FormSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "form/FormLayout.h"
#include "form/f_main.h"
#include "form/m_fld_diag.h"
#include "platform/Codepage.h"
#include "platform/System.h"
#include "settings/SettingsFields.h"
#include "settings/SettingsFile.h"
#include "tests/support/ScriptedWindow.h"
#include "tests/support/TempDir.h"

namespace mervola {
namespace {

using test::CrLf;
using test::ScriptedWindow;
using test::TempDir;

// Says that the INI file is invalid and initial values are set. The same text is expected for a
// missing file, and for a bad ReportLebel, where a folder read before that line nevertheless
// stays.
const std::string kInvalid = "ＩＮＩファイルが不正です。初期値を設定します。";

// The window's settings as one comparable value.
struct Settings {
    std::string folder;
    Ctl extension;
    Ctl rule;
    Ctl rate;
    int level;
    // Memberwise, so a field added here joins the comparison by itself; Read and the stream
    // operator must be extended by hand.
    bool operator==(const Settings&) const = default;
};

// GoogleTest prints a failed comparison through this operator. The controls appear as their enum
// numbers.
std::ostream& operator<<(std::ostream& os, const Settings& s) {
    return os << s.folder << " ext " << static_cast<int>(s.extension) << " rule "
              << static_cast<int>(s.rule) << " rate " << static_cast<int>(s.rate) << " level "
              << s.level;
}

// Walks the whole list instead of stopping at the first hit, so that two selected options of one
// frame are noticed. The check is not fatal: the last selected option is still returned and the
// comparison goes on.
Ctl SelectedOf(const Window& ui, std::initializer_list<Ctl> options) {
    Ctl found = Ctl::kekka_list;  // none selected
    int selected = 0;
    for (Ctl o : options)
        if (ui.Selected(o)) found = o, ++selected;
    EXPECT_LE(selected, 1) << "more than one option of a frame selected";
    return found;
}

// The values follow the field order of Settings. Each option frame is reduced to its one selected
// control.
Settings Read(const Window& ui) {
    return {ui.Caption(Ctl::in_fld_n),
            SelectedOf(ui, {Ctl::eml_o, Ctl::txt_o, Ctl::alm_o}),
            SelectedOf(ui, {Ctl::mt_o, Ctl::tm_o}),
            SelectedOf(ui, {Ctl::s0_o, Ctl::s50_o, Ctl::s60_o, Ctl::s70_o}),
            ui.ComboIndex()};
}

// The window as its load leaves it before the settings are read.
struct StartedWindow {
    ScriptedWindow window;
    // Built on a reference to window, so window must stay declared above it: members are
    // constructed in that order and destroyed in reverse.
    FMain form{window};
    StartedWindow() { window.SetComboIndex(layout::kInitialReportLevel); }
};

// What a load must leave when it takes nothing from the file. The rule is MT here, while a file
// with the section line but no FileNamingRule gives TM; cases that expect this value without a box
// therefore carry FileNamingRule=0.
const Settings kInitial{"c:\\", Ctl::eml_o, Ctl::mt_o, Ctl::s50_o, 1};

std::vector<std::string> WithSection(std::vector<std::string> lines) {
    lines.insert(lines.begin(), "[MervolaedFileIni]");
    return lines;
}

struct LoadCase {
    const char* what;
    // An empty list is different from nullopt: the file then exists but has no lines.
    std::optional<std::vector<std::string>> lines;  // nullopt: no file at all
    Settings expected;
    // True when exactly one box with kInvalid is expected, false when the load must be silent.
    bool box;
};

TEST(LoadSettings, SetsTheControlsFromTheFile) {
    // An unknown value replaces an earlier good one: MailFileAttrebute=txt followed by EML ends at
    // eml_o. With ReportLebel=5 reading stops there: D:\x is already in the window, alm, TM and 0%
    // are dropped, and D:\after is not reached. The NUL is appended as a character because a
    // literal converted to a string would end at it. The filler of kMaxSettingsBytes - 100 leaves
    // room for the other lines, which keeps that file just under the limit; the next case exceeds
    // it with the filler alone.
    const LoadCase cases[] = {
        {"first start, no file", std::nullopt, kInitial, true},
        {"no section line", std::vector<std::string>{"MailPathName=D:\\m", "FileNamingRule=1"},
         kInitial, true},
        {"empty file", std::vector<std::string>{}, kInitial, true},
        {"section only: no FileNamingRule selects TM", WithSection({}),
         {"c:\\", Ctl::eml_o, Ctl::tm_o, Ctl::s50_o, 1}, false},
        {"every key",
         WithSection({"MailPathName=D:\\mail", "MailFileAttrebute=txt", "FileNamingRule=0",
                      "CompRate=70", "ReportLebel=2"}),
         {"D:\\mail", Ctl::txt_o, Ctl::mt_o, Ctl::s70_o, 2}, false},
        {"values outside the lists",
         WithSection({"MailFileAttrebute=txt", "MailFileAttrebute=EML", "FileNamingRule=2",
                      "CompRate=80"}),
         {"c:\\", Ctl::eml_o, Ctl::tm_o, Ctl::s50_o, 1}, false},
        {"empty FileNamingRule selects TM", WithSection({"FileNamingRule="}),
         {"c:\\", Ctl::eml_o, Ctl::tm_o, Ctl::s50_o, 1}, false},
        {"the last occurrence counts",
         WithSection({"CompRate=60", "CompRate=0", "FileNamingRule=1", "FileNamingRule=0",
                      "MailPathName=D:\\one", "MailPathName=D:\\two"}),
         {"D:\\two", Ctl::eml_o, Ctl::mt_o, Ctl::s0_o, 1}, false},
        {"ReportLebel 5: the folder stays set, the options are not applied",
         WithSection({"MailPathName=D:\\x", "MailFileAttrebute=alm", "FileNamingRule=1",
                      "CompRate=0", "ReportLebel=5", "MailPathName=D:\\after"}),
         {"D:\\x", Ctl::eml_o, Ctl::mt_o, Ctl::s50_o, 1}, true},
        {"ReportLebel abc", WithSection({"MailPathName=D:\\x", "ReportLebel=abc"}),
         {"D:\\x", Ctl::eml_o, Ctl::mt_o, Ctl::s50_o, 1}, true},
        {"ReportLebel empty", WithSection({"ReportLebel="}), kInitial, true},
        {"an earlier valid ReportLebel stays", WithSection({"ReportLebel=0", "ReportLebel=3"}),
         {"c:\\", Ctl::eml_o, Ctl::mt_o, Ctl::s50_o, 0}, true},
        {"ReportLebel -1 leaves no entry selected", WithSection({"ReportLebel=-1"}),
         {"c:\\", Ctl::eml_o, Ctl::tm_o, Ctl::s50_o, -1}, false},
        {"lines before the section are skipped",
         std::vector<std::string>{"MailPathName=D:\\before", "CompRate=70", "[MervolaedFileIni]",
                                  "FileNamingRule=0"},
         kInitial, false},
        {"another section after it is read too",
         WithSection({"FileNamingRule=0", "[Other]", "MailPathName=D:\\after", "CompRate=60"}),
         {"D:\\after", Ctl::eml_o, Ctl::mt_o, Ctl::s60_o, 1}, false},
        {"a folder with =", WithSection({"MailPathName=D:\\a=b=c", "FileNamingRule=0"}),
         {"D:\\a=b=c", Ctl::eml_o, Ctl::mt_o, Ctl::s50_o, 1}, false},
        {"a folder with , stays whole", WithSection({"MailPathName=C:\\mail,old"}),
         {"C:\\mail,old", Ctl::eml_o, Ctl::tm_o, Ctl::s50_o, 1}, false},
        {"an empty folder is applied", WithSection({"MailPathName="}),
         {"", Ctl::eml_o, Ctl::tm_o, Ctl::s50_o, 1}, false},
        {"keys are compared exactly",
         WithSection({"mailpathname=D:\\x", "MailPathName =D:\\y", "FileNamingRule=0",
                      "CompRate= 70", "junk", ""}),
         kInitial, false},
        {"blanks at a line's start are skipped",
         std::vector<std::string>{"  [MervolaedFileIni]", "\tCompRate=60", "  FileNamingRule=0"},
         {"c:\\", Ctl::eml_o, Ctl::mt_o, Ctl::s60_o, 1}, false},
        {"a quoted line ends at its closing quote",
         WithSection({"\"MailPathName=D:\\q, r\" ignored", "FileNamingRule=0"}),
         {"D:\\q, r", Ctl::eml_o, Ctl::mt_o, Ctl::s50_o, 1}, false},
        {"Japanese folder", WithSection({"MailPathName=D:\\メール\\受信", "FileNamingRule=0"}),
         {"D:\\メール\\受信", Ctl::eml_o, Ctl::mt_o, Ctl::s50_o, 1}, false},
        {"a NUL in the folder: nothing is taken",
         WithSection({std::string("MailPathName=D:\\a") + '\0' + "b", "FileNamingRule=0"}), kInitial,
         true},
        {"a file of the longest length is read",
         WithSection({"FileNamingRule=0",
                      "MailPathName=D:\\" + std::string(kMaxSettingsBytes - 100, 'x'),
                      "MailPathName=D:\\y"}),
         {"D:\\y", Ctl::eml_o, Ctl::mt_o, Ctl::s50_o, 1}, false},
        {"a longer file: nothing is taken",
         WithSection({"FileNamingRule=0", "MailPathName=D:\\" + std::string(kMaxSettingsBytes, 'x'),
                      "MailPathName=D:\\y"}),
         kInitial, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // Without lines nothing is written, and the load meets a missing file in the new folder.
        if (c.lines) dir.Write("Mervola64.ini", local_text::Encode(CrLf(*c.lines)));
        StartedWindow w;
        LoadSettingsFrom(w.form, dir.Join("Mervola64.ini"));
        EXPECT_EQ(Read(w.window), c.expected);
        // Fatal because boxes[0] is read next. It ends the whole test, so the cases after a
        // failing one do not run.
        ASSERT_EQ(w.window.boxes.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(w.window.boxes[0].text, kInvalid);
            EXPECT_EQ(w.window.boxes[0].buttons, Buttons::Ok);
            EXPECT_EQ(w.window.boxes[0].icon, Icon::None);
            EXPECT_EQ(w.window.boxes[0].title, kAppTitle);
        }
    }
}

TEST(SettingsFields, OneFieldPerLineWhateverItsLineEnd) {
    // CR LF counts as one line end, a lone CR or LF as one each. Blanks before c are dropped, and
    // the empty line before e gives an empty field.
    EXPECT_EQ(SettingsFields("a,b\r\n  c\rd\n\r\ne"),
              (std::vector<std::string>{"a,b", "c", "d", "", "e"}));
    // Inside quotes a line end belongs to the field, and what follows the closing quote is dropped
    // up to the line end. A quote that is not closed runs to the end of the text.
    EXPECT_EQ(SettingsFields("\"x\ny\" rest\nz\n\"open"),
              (std::vector<std::string>{"x\ny", "z", "open"}));
    // Trailing blanks stay, and the last line end does not open another, empty field.
    EXPECT_EQ(SettingsFields("tail \r\n"), std::vector<std::string>{"tail "});
}

TEST(SaveSettings, WritesTheSixLinesAndReadsThemBack) {
    TempDir dir;
    const std::string path = dir.Join("Mervola64.ini");
    // Every value differs from kInitial, so a load that changes nothing cannot pass. The folder
    // holds a comma, an equals sign and Japanese text, which a wrong split or encoding would
    // damage.
    const Settings saved{"D:\\メール,古い=1", Ctl::alm_o, Ctl::tm_o, Ctl::s70_o, 0};
    {
        StartedWindow w;
        w.window.SetCaption(Ctl::in_fld_n, saved.folder);
        w.window.Select(saved.extension);
        w.window.Select(saved.rule);
        w.window.Select(saved.rate);
        w.window.SetComboIndex(saved.level);
        SaveSettingsTo(w.form, path);
        EXPECT_TRUE(w.window.boxes.empty());
    }
    // Compared as encoded bytes, which fixes the order of the lines, their ends and the code page
    // together.
    EXPECT_EQ(dir.Read("Mervola64.ini"),
              local_text::Encode(CrLf({"[MervolaedFileIni]", "MailPathName=D:\\メール,古い=1",
                                       "MailFileAttrebute=alm", "FileNamingRule=1",
                                       "CompRate=70", "ReportLebel=0"})));
    StartedWindow w;
    LoadSettingsFrom(w.form, path);
    EXPECT_EQ(Read(w.window), saved);
    EXPECT_TRUE(w.window.boxes.empty());
}

// The extended mode is a seventh line, written only when it is on; a file
// without it reads as off.
TEST(SaveSettings, TheExtendedModeRoundTripsAsASeventhLine) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        TempDir dir;
        const std::string path = dir.Join("Mervola64.ini");
        StartedWindow before;
        before.window.SetChecked(Ctl::ext_chk, on);
        SaveSettingsTo(before.form, path);
        const std::string text = local_text::Decode(dir.Read("Mervola64.ini"));
        EXPECT_EQ(text.find("ExtendedMode=1\r\n") != std::string::npos, on) << text;
        // Also rules out a line such as ExtendedMode=0 when the mode is off: the key itself must
        // be absent then.
        EXPECT_EQ(text.find("ExtendedMode"), on ? text.find("ExtendedMode=1") : std::string::npos);
        StartedWindow after;
        // Starts from the opposite state, so the load has to set the box in both directions; for
        // off that means clearing it although the file has no such line.
        after.window.SetChecked(Ctl::ext_chk, !on);
        LoadSettingsFrom(after.form, path);
        EXPECT_EQ(after.window.Checked(Ctl::ext_chk), on);
        EXPECT_EQ(Read(after.window), Read(before.window));
    }
}

#ifdef _WIN32
// The CP932 file cannot hold "Müller": the folder saved before stays, and a box says why.
TEST(SaveSettings, AFolderTheFileCannotHoldIsNotSavedAndABoxSaysWhy) {
    TempDir dir;
    const std::string path = dir.Join("Mervola64.ini");
    StartedWindow w;
    w.window.SetCaption(Ctl::in_fld_n, "C:\\mail");
    SaveSettingsTo(w.form, path);
    w.window.SetCaption(Ctl::in_fld_n, "C:\\M\xC3\xBCller");
    SaveSettingsTo(w.form, path);
    // Counts over both saves: the first one must have been silent.
    ASSERT_EQ(w.window.boxes.size(), 1u);
    EXPECT_NE(w.window.boxes[0].text.find("C:\\M\xC3\xBCller"), std::string::npos);
    StartedWindow after;
    LoadSettingsFrom(after.form, path);
    EXPECT_EQ(after.window.Caption(Ctl::in_fld_n), "C:\\mail");
}
#endif

TEST(SaveSettings, RoundTripsEveryOptionValue) {
    // Together the rows use each extension, rule and rate, and the levels -1 to 2, where -1 means
    // no entry selected. The empty folder must come back empty, not as c:\.
    const Settings all[] = {
        {"c:\\", Ctl::eml_o, Ctl::mt_o, Ctl::s0_o, -1},
        {"/home/u/mail", Ctl::txt_o, Ctl::tm_o, Ctl::s50_o, 1},
        {"x", Ctl::alm_o, Ctl::mt_o, Ctl::s60_o, 2},
        {"", Ctl::eml_o, Ctl::tm_o, Ctl::s70_o, 0},
    };
    for (const Settings& s : all) {
        SCOPED_TRACE(testing::PrintToString(s));
        TempDir dir;
        const std::string path = dir.Join("Mervola64.ini");
        StartedWindow before;
        before.window.SetCaption(Ctl::in_fld_n, s.folder);
        before.window.Select(s.extension);
        before.window.Select(s.rule);
        before.window.Select(s.rate);
        before.window.SetComboIndex(s.level);
        SaveSettingsTo(before.form, path);
        StartedWindow after;
        LoadSettingsFrom(after.form, path);
        EXPECT_EQ(Read(after.window), s);
        EXPECT_TRUE(after.window.boxes.empty());
    }
}

TEST(SaveSettings, CreatesTheMissingFolderAndReplacesAnOldFile) {
    TempDir dir;
    // Neither config nor mervola exists yet, so the first save has to create two levels.
    const std::string path = sys::Join(dir.Join("config"), "mervola") + sys::kPathSep +
                             "Mervola64.ini";
    StartedWindow w;
    SaveSettingsTo(w.form, path);
    w.window.SetCaption(Ctl::in_fld_n, "D:\\second");
    SaveSettingsTo(w.form, path);
    EXPECT_TRUE(w.window.boxes.empty());
    const std::string text = local_text::Decode(dir.Read(sys::Join(sys::Join("config", "mervola"),
                                                                  "Mervola64.ini")));
    EXPECT_EQ(text.find("c:\\"), std::string::npos);
    EXPECT_NE(text.find("MailPathName=D:\\second\r\n"), std::string::npos);
}

TEST(SaveSettings, SaysSoWhenTheFileCannotBeWritten) {
    TempDir dir;
    // A plain file stands where the path needs a folder, so the folder can be neither created nor
    // opened.
    dir.Write("plain", "a file, not a folder");
    const std::string path = sys::Join(dir.Join("plain"), "Mervola64.ini");
    StartedWindow w;
    SaveSettingsTo(w.form, path);
    ASSERT_EQ(w.window.boxes.size(), 1u);
    EXPECT_EQ(w.window.boxes[0].text, "設定ファイルを保存できません。\r" + path);
    EXPECT_EQ(w.window.boxes[0].buttons, Buttons::Ok);
    EXPECT_EQ(w.window.boxes[0].icon, Icon::None);
    EXPECT_EQ(w.window.boxes[0].title, kAppTitle);
}

// The public procedures use Mervola64.ini in AppDir(); the tests' AppDir is a
// temporary folder on Linux (tests/support/SettingsHome.cpp).
TEST(SaveSettings, PublicProceduresUseTheFileInAppDir) {
    const std::string& dir = AppDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), sys::kPathSep);
    // With the line above: the path ends in exactly one separator, so a file name can be appended
    // directly.
    EXPECT_NE(dir.substr(0, dir.size() - 1).back(), sys::kPathSep);
    EXPECT_EQ(&AppDir(), &dir);  // computed once
    EXPECT_EQ(SettingsFilePath(), dir + "Mervola64.ini");
#ifndef _WIN32
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Must be fatal, since building a std::string from a null pointer below is undefined.
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(dir, std::string(config) + "/mervola/");
#endif
    const auto file = sys::ToFsPath(SettingsFilePath());
    std::error_code ec;
    // Clears what an earlier run may have left, so that the first load meets no file. The
    // error_code overload reports a failure without throwing.
    std::filesystem::remove(file, ec);
    {
        StartedWindow w;
        LoadSettings(w.form);
        EXPECT_EQ(Read(w.window), kInitial);
        ASSERT_EQ(w.window.boxes.size(), 1u);
        EXPECT_EQ(w.window.boxes[0].text, kInvalid);
    }
    {
        StartedWindow w;
        w.window.SetCaption(Ctl::in_fld_n, "D:\\public");
        w.window.Select(Ctl::txt_o);
        SaveSettings(w.form);
        EXPECT_TRUE(w.window.boxes.empty());
    }
    StartedWindow w;
    LoadSettings(w.form);
    // Only the folder and the extension were set before saving. MT, 50% and level 1 are the
    // started window's own state, written out and read back.
    EXPECT_EQ(Read(w.window), (Settings{"D:\\public", Ctl::txt_o, Ctl::mt_o, Ctl::s50_o, 1}));
    EXPECT_TRUE(w.window.boxes.empty());
    // Leaves no file in the shared AppDir() for later tests to find.
    std::filesystem::remove(file, ec);
}

}  // namespace
}  // namespace mervola
