// f_main as a Win32 window, driven through its messages as a user drives it:
// clicks are BM_CLICK, closing is WM_CLOSE, every box is answered by a hook.
#include <gtest/gtest.h>

#include "platform/win32/WinApi.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "form/FormLayout.h"
#include "form/f_main.h"
#include "platform/Codepage.h"
#include "platform/System.h"
#include "platform/win32/WinText.h"
#include "frontends/win32/BrowseForFolder.h"
#include "frontends/win32/OwnText.h"
#include "frontends/win32/Win32Window.h"
#include "form/FormSettings.h"
#include "tests/support/TempDir.h"
#include "tests/win32/BoxWatcher.h"

namespace mervola {
namespace {

using test::BoxWatcher;
using test::PumpUntil;
using test::SeenBox;

// Drives Win32Window and FMain together through window messages and compares controls, boxes,
// written files and painted pixels with what is expected. Program ties a window, its form and a
// BoxWatcher together; the watcher records the boxes in Seen and closes them with the queued
// answers. Sent messages are handled before the call returns, posted ones once PumpUntil or Yield
// turns the message loop, so a run is started by a posted click and awaited by pumping until
// last_run has an outcome. Functions that take the place of the desktop or the menu record into
// file-scope variables shared by the tests.
const std::string kVirusWarning =
    "ウイルスが抽出される場合がありますので、\rワクチンが設定された環境で行ってください。";

// A twip is 1/1440 inch, and MulDiv rounds to the nearest pixel: 1000 twips at 96 dpi are 66.67,
// so 67.
int Twips(int twips, int dpi) { return ::MulDiv(twips, dpi, 1440); }

// Text beyond 1023 characters is cut off, as the buffer holds 1024 with its null.
std::string Text(HWND h) {
    wchar_t buffer[1024] = {};
    ::GetWindowTextW(h, buffer, 1024);
    return win::Narrow(buffer);
}

std::vector<std::string> ListItems(HWND list) {
    std::vector<std::string> items;
    const auto n = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        // LB_GETTEXTLEN leaves out the null that LB_GETTEXT writes as well; that one falls on the
        // string's own terminator.
        std::wstring item(static_cast<std::size_t>(::SendMessageW(list, LB_GETTEXTLEN, i, 0)), L'\0');
        ::SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item.data()));
        items.push_back(win::Narrow(item));
    }
    return items;
}

bool HasBox(const BoxWatcher& w, const std::string& text) {
    const auto& s = w.Seen();
    return std::any_of(s.begin(), s.end(), [&](const SeenBox& b) { return b.text == text; });
}

// The pointer leads into the watcher's own list, so use it before another box can be recorded. It
// is null when no box had this text.
const SeenBox* FindBox(const BoxWatcher& w, const std::string& text) {
    for (const SeenBox& b : w.Seen())
        if (b.text == text) return &b;
    return nullptr;
}

// A mail with one base64 attachment, photo.jpg holding "hello".
std::string MailWithAttachment() {
    // The boundary b1 opens two parts, a text and the picture, and "--b1--" closes the mail. Runs
    // over it are expected to extract one file.
    return test::CrLf({"Subject: photo", "Content-Type: multipart/mixed; boundary=\"b1\"", "",
                       "--b1", "Content-Type: text/plain", "", "see the photo", "--b1",
                       "Content-Type: image/jpeg; name=\"photo.jpg\"",
                       "Content-Transfer-Encoding: base64", "", "aGVsbG8=", "--b1--"});
}

// The window, its form and a watcher, shown and past the virus warning.
struct Program {
    // With answer_warning false the window stays hidden and no warning is awaited; a test can
    // still show it itself. The members below are built before this body runs, so the watcher is
    // already there for boxes that Load or Show bring up.
    explicit Program(bool answer_warning = true) {
        // Has to be set before Load, where the settings box of a missing file would come up.
        form.uses_settings_file = false;
        form.Load();
        if (answer_warning) {
            window.Show(SW_SHOWNORMAL);
            // EXPECT and not ASSERT, since ASSERT returns from the function, which a constructor
            // does not allow.
            EXPECT_TRUE(PumpUntil([&] { return HasBox(watcher, kVirusWarning); }));
        }
    }
    HWND H(Ctl c) const { return window.Handle(c); }
    // Posted, so the call returns at once and the click takes effect when the loop is pumped. A
    // sent click on the start button would hold the test until the run was over.
    void Click(Ctl c) const { ::PostMessageW(H(c), BM_CLICK, 0, 0); }

    // The order of the members matters: the form needs the window and the watcher needs its
    // handles. They are destroyed in reverse, so the watcher goes while the window still exists.
    Win32Window window;
    FMain form{window};
    BoxWatcher watcher{window.Handle(), window.Handle(Ctl::start_b)};
};

class Win32WindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The progress bar needs its control class registered, and the folder picker needs COM on
        // this thread. This runs again for Win32StopTest, which derives from this class;
        // CoInitializeEx with the same mode then just returns S_FALSE.
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
        ::InitCommonControlsEx(&controls);
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    }
};

TEST_F(Win32WindowTest, StartUpShowsTheSettingsBoxThenTheWindowThenTheWarningOnce) {
    // Without the file the start brings up the settings box. The result is ignored, as the file
    // may not exist to begin with.
    std::remove(SettingsFilePath().c_str());
    Win32Window window;
    FMain form(window);
    // Made before Load, whose box would otherwise wait for an answer with nobody to give it.
    BoxWatcher watcher(window.Handle(), window.Handle(Ctl::start_b));
    form.Load();
    window.Show(SW_SHOWNORMAL);
    ASSERT_TRUE(PumpUntil([&] { return watcher.Seen().size() == 2; }));
    const auto& seen = watcher.Seen();
    EXPECT_EQ(seen[0].text, "ＩＮＩファイルが不正です。初期値を設定します。");
    // The box comes up inside Load, before Show, so its owner is still hidden.
    EXPECT_FALSE(seen[0].owner_visible);
    EXPECT_EQ(seen[1].text, kVirusWarning);
    EXPECT_EQ(seen[1].title, "Mervola");
    EXPECT_TRUE(seen[1].owner_visible);

    EXPECT_EQ(window.Caption(Ctl::in_fld_n), "c:\\");
    // One option of each frame is selected at the start: eml_o, mt_o and s50_o. Other tests rely
    // on these as their starting point.
    for (Ctl on : {Ctl::eml_o, Ctl::mt_o, Ctl::s50_o}) EXPECT_TRUE(window.Selected(on));
    for (Ctl off : {Ctl::txt_o, Ctl::alm_o, Ctl::tm_o, Ctl::s0_o, Ctl::s60_o, Ctl::s70_o})
        EXPECT_FALSE(window.Selected(off));
    EXPECT_EQ(window.ComboIndex(), 1);
    EXPECT_EQ(Text(window.Handle(Ctl::rep_lebel_cb)), "重要なエラーのみ報告");
    EXPECT_EQ(Text(window.Handle()), "MervolaVer.1.01");

    // Another window of the program active in between, then this one again:
    // the warning belongs to the first activation only.
    const HWND other = ::CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50,
                                         50, nullptr, nullptr, nullptr, nullptr);
    ::SetActiveWindow(other);
    // A condition that stays false turns the loop for the full 200 ms, long enough for a wrong
    // second warning to appear.
    PumpUntil([] { return false; }, 200);
    ::SetActiveWindow(window.Handle());
    PumpUntil([] { return false; }, 200);
    ::DestroyWindow(other);
    EXPECT_EQ(watcher.Seen().size(), 2u);

    // end_b ends the program: the window goes and the loop gets its WM_QUIT.
    bool quit = false;
    ::PostMessageW(window.Handle(Ctl::end_b), BM_CLICK, 0, 0);
    // The pump sets quit when it takes WM_QUIT, and the condition reads the same variable, so the
    // wait ends there.
    EXPECT_TRUE(PumpUntil([&] { return quit; }, 5000, &quit));
    EXPECT_FALSE(::IsWindow(window.Handle()));
}

TEST_F(Win32WindowTest, ControlsStandAtTheirTwipsInTheScreensDpiWithTheFormsFont) {
    Program p(false);
    const int dpi = p.window.Dpi();
    RECT client;
    ::GetClientRect(p.window.Handle(), &client);
    // A client rectangle starts at 0,0, so right and bottom are its width and height.
    EXPECT_EQ(client.right, Twips(layout::kClientWidth, dpi));
    EXPECT_EQ(client.bottom, Twips(layout::kClientHeight, dpi));
    const LONG style = ::GetWindowLongW(p.window.Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);

    for (std::size_t i = 0; i < layout::kControls.size(); ++i) {
        const layout::Control& c = layout::kControls[i];
        SCOPED_TRACE(c.name);
        // A control inside a frame has its place relative to that frame. The frame's offset is
        // added in twips, before the conversion, so rounding happens once: left 120 in a frame at
        // 240 is checked as 360 twips, 24 pixels at 96 dpi.
        int left = c.left, top = c.top;
        for (const layout::Control& f : layout::kControls)
            if (c.frame && std::string(f.name) == c.frame) left += f.left, top += f.top;
        // GetWindowRect gives screen coordinates; MapWindowPoints then turns both corners into the
        // window's client coordinates.
        RECT r;
        ::GetWindowRect(p.window.HandleAt(i), &r);
        ::MapWindowPoints(nullptr, p.window.Handle(), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, Twips(left, dpi));
        EXPECT_EQ(r.top, Twips(top, dpi));
        EXPECT_EQ(r.right - r.left, Twips(c.width, dpi));
        // A combo box takes its closed height from its font, so the layout's height is not
        // compared.
        if (c.kind != layout::Kind::Combo) {
            EXPECT_EQ(r.bottom - r.top, Twips(c.height, dpi));
        }
        // An option's caption is a label of its own beside the button, and the other three kinds
        // show no caption.
        if (c.kind != layout::Kind::Option && c.kind != layout::Kind::Combo &&
            c.kind != layout::Kind::List && c.kind != layout::Kind::Progress) {
            EXPECT_EQ(Text(p.window.HandleAt(i)), c.caption);
        }

        const auto font = reinterpret_cast<HFONT>(::SendMessageW(p.window.HandleAt(i), WM_GETFONT, 0, 0));
        LOGFONTW lf{};
        ASSERT_TRUE(::GetObjectW(font, sizeof lf, &lf));
        EXPECT_EQ(win::Narrow(lf.lfFaceName), "ＭＳ ゴシック");
        EXPECT_EQ(lf.lfCharSet, SHIFTJIS_CHARSET);
        const bool small = c.kind == layout::Kind::SmallBoldButton;
        const double points = small ? 6.75 : 9.0;
        // A negative height asks for the character height without the font's internal leading. At
        // 96 dpi 9 points give -12 and 6.75 points give -9.
        EXPECT_EQ(lf.lfHeight, -static_cast<LONG>(points * dpi / 72.0 + 0.5));
        EXPECT_EQ(lf.lfWeight, small ? FW_BOLD : FW_NORMAL);
    }
}

TEST_F(Win32WindowTest, OptionsFollowClicksOnTheButtons) {
    Program p(false);
    ::SendMessageW(p.H(Ctl::s70_o), BM_CLICK, 0, 0);
    EXPECT_TRUE(p.window.Selected(Ctl::s70_o));
    // s50_o was this frame's starting choice, so the click must clear it as well as set s70_o.
    EXPECT_FALSE(p.window.Selected(Ctl::s50_o));
    EXPECT_TRUE(p.window.Selected(Ctl::eml_o));  // another frame keeps its choice
    // A label outside the frames selects nothing.
    for (std::size_t i = 0; i < layout::kControls.size(); ++i)
        if (std::string(layout::kControls[i].name) == "fchk_l")
            ::SendMessageW(p.window.HandleAt(i), WM_LBUTTONDOWN, 0, 0);
    EXPECT_TRUE(p.window.Selected(Ctl::s70_o));
}

TEST_F(Win32WindowTest, TypedTextInTheComboSelectsNoEntry) {
    Program p(false);
    p.window.Show(SW_SHOWNORMAL);
    COMBOBOXINFO info{};
    // GetComboBoxInfo fails unless cbSize is filled in first.
    info.cbSize = sizeof info;
    ASSERT_TRUE(::GetComboBoxInfo(p.H(Ctl::rep_lebel_cb), &info));
    ::SetFocus(info.hwndItem);
    // The characters go to the edit field inside the combo, hwndItem, as typed keys would.
    for (wchar_t ch : std::wstring(L"x")) ::SendMessageW(info.hwndItem, WM_CHAR, ch, 0);
    PumpUntil([] { return false; }, 100);
    // -1 stands for text that was typed and not picked from the entries.
    EXPECT_EQ(p.window.ComboIndex(), -1);
    ::SendMessageW(p.H(Ctl::rep_lebel_cb), CB_SETCURSEL, 2, 0);
    ::SendMessageW(p.window.Handle(), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(p.H(Ctl::rep_lebel_cb)));
    // CB_SETCURSEL sends the parent no notification, so the test sends CBN_SELCHANGE itself, as a
    // user's choice would cause it.
    EXPECT_EQ(p.window.ComboIndex(), 2);
}

TEST_F(Win32WindowTest, ClickOnStartRunsTheFolderAndUnlocksAfterTheCompletionBox) {
    test::TempDir dir;
    dir.Write("a.eml", MailWithAttachment());
    dir.Write("b.eml", test::CrLf({"Subject: text", "", "only text"}));
    Program p;
    p.window.SetCaption(Ctl::in_fld_n, dir.Path());
    // At this index an extracted file gets a line in the list; at the starting index a run without
    // errors leaves just the summary.
    p.window.SetComboIndex(2);
    ::SendMessageW(p.H(Ctl::s0_o), BM_CLICK, 0, 0);

    std::vector<bool> locked_at_completion;
    // Runs while a box is open, which is the moment at which the state of the controls is of
    // interest.
    p.watcher.on_dialog = [&](HWND) {
        locked_at_completion.push_back(!p.window.Enabled(Ctl::end_b));
    };
    p.Click(Ctl::start_b);
    // last_run keeps the outcome None until the run has ended, so this waits for the end and not
    // for the start.
    ASSERT_TRUE(PumpUntil([&] { return p.form.last_run.outcome != RunOutcome::None; }));
    EXPECT_EQ(p.form.last_run.outcome, RunOutcome::Completed);

    const SeenBox& done = p.watcher.Seen().back();
    EXPECT_EQ(done.text, "完了しました。");
    EXPECT_EQ(done.title, kCompletionTitle);
    ASSERT_FALSE(locked_at_completion.empty());
    EXPECT_FALSE(locked_at_completion.back());  // the controls are back before the box

    const std::vector<std::string> items = ListItems(p.H(Ctl::kekka_list));
    ASSERT_FALSE(items.empty());
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const std::string& s) {
        // The number in the brackets is left out of the comparison, so the line is matched by its
        // start and its end part.
        return s.find("a.eml(") == 0 && s.find("->[photo.jpg]->ok!") != std::string::npos;
    }));
    EXPECT_EQ(items.back(), "対象ファイル2個から1個のファイルを抽出しました");
    // The file goes into a folder below the mail folder, named after the mail and the attachment:
    // a.eml with photo.jpg gives a_photo.jpg.
    EXPECT_EQ(dir.Read("outemlMT\\a_photo.jpg"), "hello");
    EXPECT_EQ(p.window.Caption(Ctl::start_b), "抽出開始");
    // A pick from the frames and the single controls, so that one forgotten in the unlocking shows
    // up.
    for (Ctl c : {Ctl::end_b, Ctl::in_fld_b, Ctl::atr_fr, Ctl::eml_o, Ctl::mttm_fr, Ctl::sikii_fr,
                  Ctl::rep_lebel_cb})
        EXPECT_TRUE(p.window.Enabled(c));
}

// The answer to the stop question with what must follow. Three mails are waiting: Yes ends the run
// after the first, so one is counted, and No lets it go on to all three.
struct StopCase {
    int answer;
    RunOutcome outcome;
    int mails_read;
};

class Win32StopTest : public Win32WindowTest, public testing::WithParamInterface<StopCase> {};

TEST_P(Win32StopTest, CloseIsRefusedDuringTheRunAndTheStopRequestAsksFirst) {
    test::TempDir dir;
    // More than one mail is needed, as the stop request is first seen after the first mail and
    // must leave some unread.
    for (const char* n : {"a.eml", "b.eml", "c.eml"})
        dir.Write(n, test::CrLf({"Subject: text", "", "only text"}));
    Program p;
    p.window.SetCaption(Ctl::in_fld_n, dir.Path());
    ::SendMessageW(p.H(Ctl::s0_o), BM_CLICK, 0, 0);

    LRESULT end_session = -1;
    bool end_b_locked = false;
    p.watcher.on_dialog = [&](HWND) {
        // -1 means that no box has been seen yet, since the message itself answers TRUE or FALSE.
        // Later boxes are passed over, because the completion box comes when the controls are
        // unlocked again and would overwrite the state recorded during the run.
        if (end_session != -1) return;
        end_session = ::SendMessageW(p.window.Handle(), WM_QUERYENDSESSION, 0, 0);
        end_b_locked = !p.window.Enabled(Ctl::end_b);
    };
    // One answer is queued, for the stop question; the completion box after a No closes without
    // one.
    p.watcher.Answer({GetParam().answer});
    // Queued together: the first click starts the run; the close request and
    // the second click wait for the yield after the first mail.
    p.Click(Ctl::start_b);
    ::PostMessageW(p.window.Handle(), WM_CLOSE, 0, 0);
    p.Click(Ctl::start_b);
    ASSERT_TRUE(PumpUntil([&] { return p.form.last_run.outcome != RunOutcome::None; }));

    // Searched by its text and not taken from the end, because after a No the completion box
    // follows it.
    const SeenBox* ask = FindBox(p.watcher, "処理を中断しますか");
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->title, "Mervola");
    EXPECT_EQ(ask->start_caption, "中止");
    EXPECT_EQ(end_session, FALSE);  // no shutdown or log-off during a run either
    EXPECT_TRUE(end_b_locked);
    // The close request queued behind the first click was taken during the run and must not have
    // closed the window.
    EXPECT_TRUE(::IsWindow(p.window.Handle()));
    EXPECT_EQ(p.form.last_run.outcome, GetParam().outcome);
    EXPECT_EQ(p.form.last_run.mail_count, GetParam().mails_read);
    EXPECT_EQ(p.window.Caption(Ctl::start_b), "抽出開始");

    // Idle again: the close box ends the program at once.
    bool quit = false;
    ::PostMessageW(p.window.Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return quit; }, 5000, &quit));
    EXPECT_FALSE(::IsWindow(p.window.Handle()));
}

INSTANTIATE_TEST_SUITE_P(Answers, Win32StopTest,
                         testing::Values(StopCase{IDYES, RunOutcome::Aborted, 1},
                                         StopCase{IDNO, RunOutcome::Completed, 3}));

namespace {

// The text of the item selected in a folder picker's tree ("" without one).
std::string SelectedTreeItem(HWND dialog) {
    // FindWindowExW looks at direct children, so a dialog that keeps its tree deeper inside gives
    // "" here.
    const HWND tree = ::FindWindowExW(dialog, nullptr, WC_TREEVIEWW, nullptr);
    if (!tree) return {};
    // TVGN_CARET asks for the selected item and is null while the tree has none.
    const auto item = reinterpret_cast<HTREEITEM>(
        ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (!item) return {};
    wchar_t text[MAX_PATH] = {};
    TVITEMW tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = MAX_PATH;
    if (!::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv))) return {};
    return win::Narrow(text);
}

}  // namespace

TEST_F(Win32WindowTest, FolderPickerOpensOnTheMailFolderAndGivesItBack) {
    test::TempDir dir;
    // Writing the mail also makes the folder that the picker is to open on.
    dir.Write("メール\\a.eml", "x");
    const std::string japanese = dir.Join("メール");
    Program p;
    test::TempDir other;
    other.Write("Müller\\a.eml", "x");  // a name the system code page cannot hold
    const std::string unicode = other.Join("Müller");

    // The shell sets the preselection after the dialog appears, so an OK pressed at once could
    // return another folder.
    p.watcher.answer_delay_ms = 300;
    // How long the shell under Wine takes to show the preselection depends on
    // the machine's load, not on the program: a picker that came up before it
    // is shown again, up to three times. A wrong preselection fails all three.
    const auto picked = [&](const std::string& folder, auto&& pick) {
        std::string got;
        for (int attempt = 0; attempt < 3 && got != folder; ++attempt) {
            // Queued anew for each showing, as one showing uses up one answer.
            p.watcher.Answer({IDOK});
            got = pick(folder);
        }
        return got;
    };
    // Cancelled: nothing. (Under Wine this first picker of the process also
    // lets the shell finish its start-up, which can swallow a preselection.)
    p.watcher.Answer({IDCANCEL});
    EXPECT_EQ(p.window.BrowseForFolder("メールフォルダ指定", japanese), "");
    // The root of a drive is the one folder here that ends in a separator, and it must come back
    // with it.
    for (const std::string& folder : {japanese, unicode, dir.Path(), std::string("C:\\")}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(picked(folder, [&](const std::string& f) {
                      return p.window.BrowseForFolder("メールフォルダ指定", f);
                  }),
                  folder);
        EXPECT_EQ(p.watcher.Seen().back().title, "メールフォルダ指定");
    }
    // The older picker, where the Unicode dialog cannot be made, for a name
    // the code page holds. Its first showing in the process is cancelled as
    // above; the answer waits until the tree shows the preselected folder.
    p.watcher.Answer({IDCANCEL});
    EXPECT_EQ(win::BrowseForFolderAnsi(p.window.Handle(), "メールフォルダ指定", japanese), "");
    p.watcher.ready = [](HWND dialog) { return SelectedTreeItem(dialog) == "メール"; };
    EXPECT_EQ(picked(japanese, [&](const std::string& f) {
                  return win::BrowseForFolderAnsi(p.window.Handle(), "メールフォルダ指定", f);
              }),
              japanese);
    // Later dialogs need not show this folder in a tree, so the condition must not hold back their
    // answers.
    p.watcher.ready = nullptr;

    // A cancelled picker leaves in_fld_n as it was.
    p.window.SetCaption(Ctl::in_fld_n, japanese);
    p.watcher.Answer({IDCANCEL});
    // Taken before the click. The click is sent, so it returns after the picker has closed and the
    // count can be compared without pumping.
    const std::size_t before = p.watcher.Seen().size();
    ::SendMessageW(p.H(Ctl::in_fld_b), BM_CLICK, 0, 0);
    EXPECT_EQ(p.watcher.Seen().size(), before + 1);
    EXPECT_EQ(p.window.Caption(Ctl::in_fld_n), japanese);
}

namespace {

// Counts the paints of a control.
struct PaintCounter {
    // data is the counter handed over at installation. The message is counted and then passed on,
    // so the control still paints as usual.
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
        if (msg == WM_PAINT) ++reinterpret_cast<PaintCounter*>(data)->paints;
        return ::DefSubclassProc(h, msg, wp, lp);
    }
    // The window keeps the address of this object, so the counter must stay in place while
    // installed. Declared after a Program, it is destroyed first and takes its procedure off a
    // control that still exists.
    explicit PaintCounter(HWND h) : hwnd(h) {
        ::SetWindowSubclass(hwnd, Proc, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    // Procedure and id together name the subclass, so both must be the same as in the constructor.
    ~PaintCounter() { ::RemoveWindowSubclass(hwnd, Proc, 1); }
    HWND hwnd;
    int paints = 0;
};

// The control's pixels as the screen shows them.
std::vector<COLORREF> Pixels(HWND h, int& width, int& height) {
    RECT r;
    ::GetClientRect(h, &r);
    width = r.right;
    height = r.bottom;
    // Filled row by row: the pixel at x, y stands at y * width + x, which DifferingRows and the
    // ink search in the elision test count on.
    std::vector<COLORREF> out;
    const HDC dc = ::GetDC(h);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.push_back(::GetPixel(dc, x, y));
    ::ReleaseDC(h, dc);
    return out;
}

// The rows in which two pictures of a control differ: {first, last}, or {-1, -1}.
std::pair<int, int> DifferingRows(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b,
                                  int width) {
    std::pair<int, int> rows{-1, -1};
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) {
            // At width 100 the index 250 lies in row 2. Indexes rise, so the first difference sets
            // first and the latest one leaves its row in second. With width 0 both pictures are
            // empty and this line is not reached.
            const int y = static_cast<int>(i) / width;
            if (rows.first < 0) rows.first = y;
            rows.second = y;
        }
    return rows;
}

// For labels such as mt_l, which the tests reach by their layout name and not through a Ctl value.
// An unknown name gives null.
HWND Named(const Win32Window& w, const char* name) {
    for (std::size_t i = 0; i < layout::kControls.size(); ++i)
        if (std::string(layout::kControls[i].name) == name) return w.HandleAt(i);
    return nullptr;
}

// The tip is filed under the owner window together with the control's handle as id, so both must
// match how it was added. An unknown tool leaves the buffer, and so the result, empty.
std::string TipOf(HWND tips, HWND owner, HWND tool) {
    wchar_t buffer[1024] = {};
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = owner;
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    info.lpszText = buffer;
    ::SendMessageW(tips, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&info));
    return win::Narrow(buffer);
}

// The list and the reply stand at file scope so that the plain function below can reach them. They
// outlive a test, so a test using them sets both first.
std::vector<std::string> shown_files;
bool showing_works = true;
bool RecordShown(const std::string& path) {
    shown_files.push_back(path);
    return showing_works;
}

}  // namespace

TEST_F(Win32WindowTest, RunDisplayIsPaintedAtMostThirtyTimesASecondAndShowsTheEnd) {
    test::TempDir dir;
    // Enough mails that painting the display once for each would go far beyond the number allowed.
    for (int i = 0; i < 300; ++i)
        dir.Write("m" + std::to_string(i) + ".eml", MailWithAttachment());
    Program p;
    p.window.SetCaption(Ctl::in_fld_n, dir.Path());
    p.window.SetComboIndex(2);
    ::SendMessageW(p.H(Ctl::s0_o), BM_CLICK, 0, 0);
    // Installed after the window is shown, so its first paints are not counted.
    PaintCounter status(p.H(Ctl::status_l)), bar(p.H(Ctl::ProgressBar1)), list(p.H(Ctl::kekka_list));
    const ULONGLONG start = ::GetTickCount64();
    p.Click(Ctl::start_b);
    ASSERT_TRUE(PumpUntil([&] { return p.form.last_run.outcome != RunOutcome::None; }, 60000));
    const auto ms = static_cast<int>(::GetTickCount64() - start);
    EXPECT_EQ(p.form.last_run.outcome, RunOutcome::Completed);
    // Room for the exposes a loaded machine adds; a paint per mail is far more.
    const int allowed = ms / 33 + 10;
    EXPECT_LE(status.paints, allowed) << ms << " ms";
    EXPECT_LE(bar.paints, allowed) << ms << " ms";
    EXPECT_LE(list.paints, allowed) << ms << " ms";
    // The end is shown: the status, a full bar, every line.
    EXPECT_EQ(Text(p.H(Ctl::status_l)), "完了");
    // With FALSE, PBM_GETRANGE returns the upper limit, so the bar must stand at its end.
    EXPECT_EQ(::SendMessageW(p.H(Ctl::ProgressBar1), PBM_GETPOS, 0, 0),
              ::SendMessageW(p.H(Ctl::ProgressBar1), PBM_GETRANGE, FALSE, 0));
    EXPECT_GT(ListItems(p.H(Ctl::kekka_list)).size(), 200u);
    // The status label paints its text itself.
    int w = 0, h = 0;
    const std::vector<COLORREF> pixels = Pixels(p.H(Ctl::status_l), w, h);
    // A pixel in another colour than the bare button face shows that the label drew its text.
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [&](COLORREF c) { return c != face; }));
}

TEST_F(Win32WindowTest, UnderscoresAreDrawnInListAndLabels) {
    // A line with "_" against the same line with a blank there: what differs
    // is the underscore's ink, below the baseline and inside the control.
    Program p;
    const HWND label = Named(p.window, "mt_l");
    const std::string text = Text(label);
    int w = 0, h = 0;
    const auto with = Pixels(label, w, h);
    std::string blank = text;
    // Replacing "_" with a blank changes nothing but the ink if both are equally wide, as they are
    // in the form's fixed-width gothic font.
    std::replace(blank.begin(), blank.end(), '_', ' ');
    ::SetWindowTextW(label, win::Widen(blank).c_str());
    ::RedrawWindow(p.window.Handle(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const auto without = Pixels(label, w, h);
    const auto rows = DifferingRows(with, without, w);
    ASSERT_GE(rows.first, 0) << "no underscore in the label";
    EXPECT_LT(rows.second, h);

    const HWND list = p.H(Ctl::kekka_list);
    p.window.ListAdd("a.eml(0000005)->[x_y.txt]->ok!");
    p.window.SetCaption(Ctl::start_b, "抽出開始");  // shows what the list holds
    // The line is the first in the list, so its row covers the pixel rows from 0 up to this
    // height.
    const int row_height = static_cast<int>(::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    const auto list_with = Pixels(list, w, h);
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"a.eml(0000005)->[x y.txt]->ok!"));
    ::UpdateWindow(list);
    // The list was refilled directly through its messages, with a blank in place of the
    // underscore, so the rest of the line is drawn alike in both pictures.
    const auto list_without = Pixels(list, w, h);
    const auto list_rows = DifferingRows(list_with, list_without, w);
    ASSERT_GE(list_rows.first, 0) << "no underscore in the list";
    EXPECT_LT(list_rows.second, row_height - 1);  // inside its row, a pixel to spare
}

TEST_F(Win32WindowTest, MailFolderHasItsWholePathAsTipAndTheCheckBoxItsText) {
    Program p(false);
    const std::string folder =
        "C:\\Users\\user\\メール\\2024年\\取引先\\株式会社サンプル\\受信トレイ\\添付の保管場所\\最後";
    p.window.SetCaption(Ctl::in_fld_n, folder);
    // The label may draw a shortened path, but the caption that the program reads must stay whole.
    EXPECT_EQ(p.window.Caption(Ctl::in_fld_n), folder);
    EXPECT_EQ(TipOf(p.window.ToolTips(), p.window.Handle(), p.H(Ctl::in_fld_n)), folder);
    EXPECT_EQ(TipOf(p.window.ToolTips(), p.window.Handle(), p.H(Ctl::ext_chk)),
              layout::kExtendedModeTip);

    EXPECT_EQ(Text(p.H(Ctl::ext_chk)), "拡張モード");
    EXPECT_FALSE(p.window.Checked(Ctl::ext_chk));
    ::SendMessageW(p.H(Ctl::ext_chk), BM_CLICK, 0, 0);
    EXPECT_TRUE(p.window.Checked(Ctl::ext_chk));
    p.window.SetChecked(Ctl::ext_chk, false);
    // Asks the button itself, to see that SetChecked reached the control and not just a stored
    // value.
    EXPECT_EQ(::SendMessageW(p.H(Ctl::ext_chk), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    p.window.SetEnabled(Ctl::ext_chk, false);
    EXPECT_FALSE(::IsWindowEnabled(p.H(Ctl::ext_chk)));
}

TEST_F(Win32WindowTest, ResultListScrollsCopiesAndShowsFiles) {
    Program p;
    shown_files.clear();
    showing_works = true;
    p.form.show_file = RecordShown;
    const HWND list = p.H(Ctl::kekka_list);
    p.window.ListAdd("short");
    p.window.ListAddFile("a.eml(0000005)->[photo.jpg]->ok!", "C:\\mail\\outemlMT\\a_photo.jpg");
    // Wider than the list, to make it scroll sideways.
    p.window.ListAdd(std::string(200, 'w'));
    // Added lines can wait before they reach the list box; setting the start button's caption
    // brings them in, as at the end of a run.
    p.window.SetCaption(Ctl::start_b, "抽出開始");
    RECT r;
    ::GetClientRect(list, &r);
    EXPECT_GT(::SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0), r.right);

    // Two lines selected and copied with Ctrl+C.
    ::SendMessageW(list, LB_SETSEL, TRUE, 0);
    ::SendMessageW(list, LB_SETSEL, TRUE, 1);
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    // The high bit marks a key as held down. The state is set for this thread, where GetKeyState
    // reads it.
    keys[VK_CONTROL] = 0x80;
    ::SetKeyboardState(keys);
    MSG ctrl_c{list, WM_KEYDOWN, 'C', 0, 0, {}};
    // Handed straight to the step before dispatch, since no loop runs here; true means the key was
    // taken as a shortcut.
    EXPECT_TRUE(p.window.PreTranslate(ctrl_c));
    // Control must be released again, or the clicks below would count as Ctrl+clicks.
    keys[VK_CONTROL] = 0;
    ::SetKeyboardState(keys);
    ASSERT_TRUE(::OpenClipboard(nullptr));
    const HANDLE data = ::GetClipboardData(CF_UNICODETEXT);
    // The clipboard keeps ownership of the memory, so the text is copied out before it is closed
    // and the handle is not freed.
    const std::string copied = data ? win::Narrow(static_cast<const wchar_t*>(::GlobalLock(data))) : "";
    if (data) ::GlobalUnlock(data);
    ::CloseClipboard();
    EXPECT_EQ(copied, "short\r\na.eml(0000005)->[photo.jpg]->ok!");

    // A double click on the line of a file shows it; on another line nothing.
    const auto double_click = [&](int row) {
        // The list finds the line from the mouse position, so the click is aimed 5 pixels into the
        // row at half its height. The four messages follow the order in which Windows reports a
        // double click.
        RECT item;
        ::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        const LPARAM at = MAKELPARAM(item.left + 5, (item.top + item.bottom) / 2);
        ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessageW(list, WM_LBUTTONUP, 0, at);
        ::SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        ::SendMessageW(list, WM_LBUTTONUP, 0, at);
    };
    const std::size_t boxes = p.watcher.Seen().size();
    // Row 1 is the one added with a file; rows 0 and 2 are plain text and must do nothing.
    for (int row : {0, 1, 2}) double_click(row);
    EXPECT_EQ(shown_files, std::vector<std::string>{"C:\\mail\\outemlMT\\a_photo.jpg"});
    EXPECT_EQ(p.watcher.Seen().size(), boxes);
    // A desktop that cannot show it: a box says so, with the path.
    showing_works = false;
    double_click(1);
    EXPECT_TRUE(PumpUntil([&] { return p.watcher.Seen().size() == boxes + 1; }));
    EXPECT_TRUE(HasBox(p.watcher, "ファイルの場所を開けません。\r" "C:\\mail\\outemlMT\\a_photo.jpg"));
}

namespace {

// A drop of one path from Explorer, as WM_DROPFILES carries it.
HGLOBAL DropOf(const std::wstring& path) {
    // The names end in an empty one, so two nulls follow the path: "C:\a" needs 4 + 2 characters,
    // 12 bytes after the header.
    const std::size_t bytes = sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t);
    // GHND fills the memory with zeros, so the second null is there without being written.
    const HGLOBAL memory = ::GlobalAlloc(GHND, bytes);
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
    // The offset from the start of the structure to the names, which follow right behind it.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), path.c_str(),
                (path.size() + 1) * sizeof(wchar_t));
    ::GlobalUnlock(memory);
    // The memory goes along with WM_DROPFILES, and by that message's rules the receiver frees it
    // with DragFinish. The caller must not free it after sending.
    return memory;
}

}  // namespace

TEST_F(Win32WindowTest, DroppedFolderBecomesTheMailFolderWhenIdle) {
    test::TempDir dir;
    dir.Write("受信\\a.eml", "x");
    const std::string folder = dir.Join("受信");
    Program p;
    EXPECT_TRUE(::GetWindowLongW(p.window.Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    const auto drop = [&](const std::string& path) {
        ::SendMessageW(p.window.Handle(), WM_DROPFILES,
                       reinterpret_cast<WPARAM>(DropOf(win::Widen(path))), 0);
    };
    p.window.SetCaption(Ctl::in_fld_n, "c:\\");
    drop(dir.Join("受信\\a.eml"));  // a file is no mail folder
    EXPECT_EQ(p.window.Caption(Ctl::in_fld_n), "c:\\");
    ::SetWindowTextW(p.H(Ctl::start_b), L"中止");  // a run is going
    // No run has been started; a start button that reads 中止 is enough for the window to refuse the
    // drop.
    drop(folder);
    EXPECT_EQ(p.window.Caption(Ctl::in_fld_n), "c:\\");
    ::SetWindowTextW(p.H(Ctl::start_b), L"抽出開始");
    // The separator at the end must be gone from the caption, as the comparison below is with the
    // bare folder.
    drop(folder + "\\");
    EXPECT_EQ(p.window.Caption(Ctl::in_fld_n), folder);
}

TEST_F(Win32WindowTest, KeyboardReachesEveryControlInOrderEnterPressesEscapeSaysNo) {
    Program p;
    ::SetForegroundWindow(p.window.Handle());
    ::SetFocus(p.H(Ctl::in_fld_b));
    // Turns a focused window back into its place in the layout, which is the order that Tab has to
    // follow.
    std::map<HWND, std::size_t> index;
    for (std::size_t i = 0; i < layout::kControls.size(); ++i) index[p.window.HandleAt(i)] = i;
    std::vector<std::string> order;
    std::size_t last = 0;
    // The limit ends the loop when Tab does not come round to the first control again.
    for (int i = 0; i < 40; ++i) {
        HWND focus = ::GetFocus();
        while (focus && !index.count(focus)) focus = ::GetParent(focus);  // the combo's edit
        ASSERT_NE(focus, nullptr);
        const std::size_t at = index[focus];
        if (i > 0 && focus == p.H(Ctl::in_fld_b)) break;
        // Each Tab must land further on in the layout than the one before; the first control has
        // nothing to be compared with.
        EXPECT_TRUE(i == 0 || at > last) << layout::kControls[at].name;
        last = at;
        order.push_back(layout::kControls[at].name);
        ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_TAB, 0);
        // Handles the posted key the way the window's own loop does, which is where Tab moves the
        // focus.
        p.window.Yield();
    }
    // Of the options the three selected ones are named, since a frame is entered at its selected
    // option.
    for (const char* name : {"in_fld_b", "eml_o", "mt_o", "rep_lebel_cb", "s50_o", "ext_chk",
                             "start_b", "end_b", "kekka_list"})
        EXPECT_NE(std::find(order.begin(), order.end(), name), order.end()) << name;

    // Enter on the focused folder button opens the picker.
    const std::size_t before = p.watcher.Seen().size();
    p.watcher.Answer({IDCANCEL});
    ::SetFocus(p.H(Ctl::in_fld_b));
    ::PostMessageW(p.H(Ctl::in_fld_b), WM_KEYDOWN, VK_RETURN, 0);
    p.window.Yield();
    EXPECT_TRUE(PumpUntil([&] { return p.watcher.Seen().size() == before + 1; }));

    // Escape answers a Yes/No box with No.
    p.watcher.Answer({BoxWatcher::kEscapeKey});
    // A plain Yes/No box has no Cancel button and ignores Escape, so the No has to come from the
    // program's own handling.
    EXPECT_EQ(p.window.MessageBox("処理を中断しますか", Buttons::YesNo, Icon::None, kAppTitle),
              Answer::No);
}

namespace {

// The rows where a control's pixels differ between its text with "_" and the
// same text with blanks there: the underscores' ink. set gives the control its text.
std::pair<int, int> UnderscoreRows(HWND control, const std::function<void(const std::string&)>& set,
                                   const std::string& text, int& height) {
    // set must have painted the control before it returns, because the pixels are read from the
    // screen right after it. The text is set once more at the end, so the control is left as it
    // was given.
    int w = 0;
    set(text);
    const auto with = Pixels(control, w, height);
    std::string blank = text;
    std::replace(blank.begin(), blank.end(), '_', ' ');
    set(blank);
    const auto without = Pixels(control, w, height);
    set(text);
    return DifferingRows(with, without, w);
}

void RedrawAll(const Program& p) {
    ::RedrawWindow(p.window.Handle(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

}  // namespace

// At 96 dpi the form's gothic draws "_" with no ink of its own: every place
// that shows one is checked in pixels there.
TEST_F(Win32WindowTest, UnderscoresShowAt96DpiInTheFolderItsTipAndTheLabelsAfterARun) {
    Program p;
    // What follows holds for this resolution, so another one stops the test here.
    ASSERT_EQ(p.window.Dpi(), 96) << "the Wine prefix is not at 96 dpi";
    int h = 0;

    // The folder label.
    const HWND folder = p.H(Ctl::in_fld_n);
    const auto set_folder = [&](const std::string& t) {
        p.window.SetCaption(Ctl::in_fld_n, t);
        ::UpdateWindow(folder);
    };
    const auto folder_rows = UnderscoreRows(folder, set_folder, "C:\\mail\\a_b_c", h);
    ASSERT_GE(folder_rows.first, 0) << "no underscore in the folder";
    EXPECT_LT(folder_rows.second, h);

    // Its tip, shown as the pointer rests on the folder.
    const HWND tips = p.window.ToolTips();
    // The old tip is hidden first, so that the wait sees the new one. The pointer itself is moved
    // as well, since a tooltip looks at where the pointer is and not just at the message.
    const auto set_tip = [&](const std::string& t) {
        set_folder(t);
        ::SendMessageW(tips, TTM_POP, 0, 0);
        RECT r;
        ::GetWindowRect(folder, &r);
        ::SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ::PostMessageW(folder, WM_MOUSEMOVE, 0, MAKELPARAM(10, 5));
        // ASSERT leaves this lambda and not the test, which then goes on with whatever the screen
        // shows.
        ASSERT_TRUE(PumpUntil([&] { return ::IsWindowVisible(tips) != FALSE; }, 5000)) << "no tip";
        PumpUntil([] { return false; }, 100);
        ::UpdateWindow(tips);
    };
    const auto tip_rows = UnderscoreRows(tips, set_tip, "C:\\mail\\a_b_c", h);
    EXPECT_GE(tip_rows.first, 0) << "no underscore in the tip";
    ::SendMessageW(tips, TTM_POP, 0, 0);

    // A naming-rule label before and after a run (its frame locked, then not).
    const HWND rule = Named(p.window, "mt_l");
    const std::string rule_text = Text(rule);
    const auto set_rule = [&](const std::string& t) {
        ::SetWindowTextW(rule, win::Widen(t).c_str());
        RedrawAll(p);
    };
    ASSERT_GE(UnderscoreRows(rule, set_rule, rule_text, h).first, 0) << "no underscore before a run";
    test::TempDir dir;
    dir.Write("a.eml", MailWithAttachment());
    p.window.SetCaption(Ctl::in_fld_n, dir.Path());
    p.Click(Ctl::start_b);
    ASSERT_TRUE(PumpUntil([&] { return p.form.last_run.outcome != RunOutcome::None; }, 60000));
    PumpUntil([] { return false; }, 200);
    int w = 0;
    // Read as the run left it, before anything forces a redraw, which could hide a label painted
    // wrongly while its frame was being unlocked.
    const auto after = Pixels(rule, w, h);
    set_rule(rule_text);
    // The same text is now drawn afresh, and both pictures must agree in every pixel.
    EXPECT_EQ(after, Pixels(rule, w, h)) << "the label after the run differs from its own drawing";
    std::string blank = rule_text;
    std::replace(blank.begin(), blank.end(), '_', ' ');
    set_rule(blank);
    EXPECT_GE(DifferingRows(after, Pixels(rule, w, h), w).first, 0) << "no underscore after a run";
    set_rule(rule_text);
}

TEST_F(Win32WindowTest, ALongFolderIsElidedInTheMiddle) {
    Program p;
    const HWND folder = p.H(Ctl::in_fld_n);
    const HDC dc = ::GetDC(folder);
    // Widths are measured with the font selected into the device context, so it must be the
    // label's own. The former object is put back before the context is released.
    const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(folder, WM_GETFONT, 0, 0)));
    RECT r;
    ::GetClientRect(folder, &r);
    const std::wstring long_path =
        L"C:\\Users\\user\\メール\\2024年\\取引先\\株式会社サンプル\\受信トレイ\\添付の保管場所\\最後";
    const std::wstring shown = win::ElidedInTheMiddle(dc, long_path, r.right);
    EXPECT_LE(win::TextWidth(dc, shown), r.right);
    const std::size_t dots = shown.find(L'\u2026');
    ASSERT_NE(dots, std::wstring::npos);
    // What stands before the dots must be a prefix of the path and what stands after them a
    // suffix, so characters may be missing in the middle alone.
    EXPECT_EQ(long_path.substr(0, dots), shown.substr(0, dots));  // the start, and the end
    const std::wstring tail = shown.substr(dots + 1);
    EXPECT_EQ(long_path.substr(long_path.size() - tail.size()), tail);
    // More than "C:\" has to be left at the start, and more than three characters at the end.
    EXPECT_GT(dots, 3u);
    EXPECT_GT(tail.size(), 3u);
    // A path that fits comes back unchanged, without dots.
    EXPECT_EQ(win::ElidedInTheMiddle(dc, L"C:\\mail", r.right), L"C:\\mail");
    ::SelectObject(dc, old);
    ::ReleaseDC(folder, dc);
    // The label shows its start and its end: ink in its first and last sixths.
    p.window.SetCaption(Ctl::in_fld_n, win::Narrow(long_path));
    ::UpdateWindow(folder);
    int w = 0, h = 0;
    const auto pixels = Pixels(folder, w, h);
    const COLORREF field = ::GetSysColor(COLOR_WINDOW);
    const auto ink_between = [&](int from, int to) {
        for (int y = 0; y < h; ++y)
            for (int x = from; x < to; ++x)
                if (pixels[static_cast<std::size_t>(y * w + x)] != field) return true;
        return false;
    };
    // In a label 120 pixels wide these are the columns 0 to 19 and 100 to 119.
    EXPECT_TRUE(ink_between(0, w / 6));
    EXPECT_TRUE(ink_between(w - w / 6, w));
    EXPECT_EQ(p.window.Caption(Ctl::in_fld_n), win::Narrow(long_path));
}

TEST_F(Win32WindowTest, OptionsAreSelectedByTheirCaptionsGreyedWhenLockedAndTabbedToWhenSelected) {
    Program p;
    const auto click = [](HWND h) {
        ::SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        ::SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    };
    const struct {
        const char* caption;
        // other is the option selected before the click. The order of the rows matters: s70_l
        // takes the choice from s50_o, and then s0_l takes it from s70_o.
        Ctl option, other;
    } captions[] = {{"txt_l", Ctl::txt_o, Ctl::eml_o}, {"tm_l", Ctl::tm_o, Ctl::mt_o},
                    {"s70_l", Ctl::s70_o, Ctl::s50_o}, {"s0_l", Ctl::s0_o, Ctl::s70_o}};
    for (const auto& c : captions) {
        click(Named(p.window, c.caption));
        EXPECT_TRUE(p.window.Selected(c.option)) << c.caption;
        EXPECT_FALSE(p.window.Selected(c.other)) << c.caption;
    }

    // Locked, the captions are grey as their buttons, and a click selects nothing.
    const HWND caption = Named(p.window, "alm_l");
    int w = 0, h = 0;
    RedrawAll(p);
    const auto enabled = Pixels(caption, w, h);
    const COLORREF text = ::GetSysColor(COLOR_BTNTEXT);
    // At least one pixel must have the pure text colour, or its absence in the locked picture
    // below would prove nothing.
    EXPECT_NE(std::find(enabled.begin(), enabled.end(), text), enabled.end());
    p.window.SetEnabled(Ctl::atr_fr, false);
    PumpUntil([] { return false; }, 100);
    const auto locked = Pixels(caption, w, h);
    EXPECT_EQ(std::find(locked.begin(), locked.end(), text), locked.end()) << "black while locked";
    EXPECT_NE(enabled, locked);
    click(caption);
    // txt_o is still selected from the first row above, so the click on the locked caption changed
    // nothing.
    EXPECT_TRUE(p.window.Selected(Ctl::txt_o));
    p.window.SetEnabled(Ctl::atr_fr, true);
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(Pixels(caption, w, h), enabled);

    // Tab into the size-check frame lands on its selected option.
    ::SetForegroundWindow(p.window.Handle());
    for (Ctl selected : {Ctl::s50_o, Ctl::s70_o, Ctl::s0_o}) {
        p.window.Select(selected);
        ::SetFocus(p.H(Ctl::rep_lebel_cb));
        ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_TAB, 0);
        p.window.Yield();
        EXPECT_EQ(::GetFocus(), p.H(selected)) << layout::Find(selected).name;
    }
}

namespace {

// The result list's menu as the user sees it, and the entry to choose.
struct MenuSeen {
    std::vector<std::string> entries;  // "-" for a separator, "(grey)" after a greyed one
};
MenuSeen menu_seen;
std::string menu_choice;  // the entry chosen, "" for none
// Takes the place of showing the menu: it returns the command id at once, 0 for no choice, so no
// menu waits for the user.
UINT ChooseFromMenu(HMENU menu, POINT, HWND) {
    menu_seen = {};
    UINT chosen = 0;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        wchar_t text[64] = {};
        ::GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        const UINT state = ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        const bool separator = (state & MF_SEPARATOR) != 0;
        std::string entry = separator ? "-" : win::Narrow(text);
        const bool grey = !separator && (state & MF_GRAYED) != 0;
        // A grey entry cannot be chosen, as in a real menu, so asking for one leaves 0.
        if (entry == menu_choice && !grey) chosen = ::GetMenuItemID(menu, i);
        menu_seen.entries.push_back(entry + (grey ? "(grey)" : ""));
    }
    return chosen;
}

// Shared by the folder and the file function, so it also records the order in which the two were
// used.
std::vector<std::string> opened;
bool desktop_opens = true;
bool RecordOpen(const std::string& path) {
    opened.push_back(path);
    return desktop_opens;
}

}  // namespace

TEST_F(Win32WindowTest, ResultsAreOpenedFromTheListOrSaidWhyNot) {
    Program p;
    p.window.track_menu = ChooseFromMenu;
    p.form.open_folder = RecordOpen;
    p.form.open_file = RecordOpen;
    opened.clear();
    desktop_opens = true;
    const HWND list = p.H(Ctl::kekka_list);
    const auto menu_at_corner = [&](const char* choice) {
        menu_choice = choice;
        ::SendMessageW(p.window.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), -1);
    };
    menu_at_corner("出力フォルダを開く");
    // Before the first run there is no output folder and no log to open, so both entries are grey.
    EXPECT_EQ(menu_seen.entries, (std::vector<std::string>{"コピー", "-", "出力フォルダを開く(grey)",
                                                           "ログを開く(grey)"}));
    EXPECT_TRUE(opened.empty());

    test::TempDir dir;
    dir.Write("a.eml", MailWithAttachment());
    p.window.SetCaption(Ctl::in_fld_n, dir.Path());
    p.Click(Ctl::start_b);
    ASSERT_TRUE(PumpUntil([&] { return p.form.last_run.outcome != RunOutcome::None; }, 60000));
    // At the starting report level a run without errors lists just the summary, so row 0 is the
    // line to double-click below.
    ASSERT_EQ(ListItems(list), std::vector<std::string>{"対象ファイル1個から1個のファイルを抽出しました"});
    const std::string out = dir.Join("outemlMT");
    std::string log;
    // The log is known by the start of its name, so the folder is searched for it.
    for (const std::string& n : dir.Names())
        if (n.rfind("抽出結果", 0) == 0) log = dir.Join(n);

    // A double click on the summary line offers the same entries.
    menu_choice = "出力フォルダを開く";
    RECT item;
    ::SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    const LPARAM at = MAKELPARAM(item.left + 5, (item.top + item.bottom) / 2);
    ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(list, WM_LBUTTONUP, 0, at);
    ::SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ::SendMessageW(list, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(menu_seen.entries,
              (std::vector<std::string>{"コピー", "-", "出力フォルダを開く", "ログを開く"}));
    menu_at_corner("ログを開く");
    // The folder comes from the double click and the log from the menu, in that order.
    EXPECT_EQ(opened, (std::vector<std::string>{out, log}));

    // A desktop that cannot open them: a box says so, with the path.
    desktop_opens = false;
    for (const char* entry : {"出力フォルダを開く", "ログを開く"}) {
        const std::size_t before = p.watcher.Seen().size();
        menu_at_corner(entry);
        // Waits for one more box per entry, so the second entry is not chosen while the first box
        // is still open.
        ASSERT_TRUE(PumpUntil([&] { return p.watcher.Seen().size() == before + 1; })) << entry;
    }
    EXPECT_TRUE(HasBox(p.watcher, "出力フォルダを開けません。\r" + out));
    EXPECT_TRUE(HasBox(p.watcher, "ログを開けません。\r" + log));
}

TEST(Win32Shell, ItemListIsFreedByOrdinal195) {
    // The function is looked up at run time, so it is checked for null before it is used.
    const win::FreeItemListFn free_list = win::FreeItemList();
    ASSERT_NE(free_list, nullptr);
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    PIDLIST_ABSOLUTE list = nullptr;
    // The shell allocates the item list and leaves the freeing to the caller, which gives
    // free_list a real one to release.
    ASSERT_TRUE(SUCCEEDED(::SHParseDisplayName(L"C:\\", nullptr, &list, 0, nullptr)));
    free_list(list);
    free_list(nullptr);  // the picker calls it also when nothing was chosen
}

}  // namespace
}  // namespace mervola
