/*
 * Runs the form as a native window: controls are built from the layout table, and window messages
 * become calls on the WindowEvents object. WndProc finds the object behind a handle, and OnMessage
 * passes each message on to the command, drawing, drop, menu or close handling. Status, progress
 * and list changes go through display_, which decides when they are painted. all_ follows the
 * order of the layout table, while controls_ is indexed by Ctl. Run and Yield both offer a message
 * to PreTranslate, then to the dialog keys, then to normal dispatch.
 */
#include "frontends/win32/Win32Window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>

#include "form/FormLayout.h"
#include "platform/win32/WinText.h"
#include "frontends/win32/BrowseForFolder.h"
#include "frontends/win32/OwnText.h"

namespace mervola {

namespace {

using layout::Kind;

constexpr wchar_t kClassName[] = L"MervolaMainWindow";
constexpr UINT kMsgActivated = WM_APP + 1;  // the first activation, after WM_ACTIVATE returns
// Ids count up from here, clear of IDOK (1) and IDCANCEL (2), which IsDialogMessageW sends for
// Enter and Escape. OnCommand tells controls apart by handle, not by id.
constexpr int kFirstControlId = 100;
constexpr int kIconId = 1;
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr int kComboDropRows = 4;
constexpr UINT_PTR kPaintTimer = 1;
// Menu commands must not be 0, which TrackMenu returns when the menu is dismissed.
constexpr UINT kCopyCommand = 1;
constexpr UINT kOpenOutputCommand = 2;
constexpr UINT kOpenLogCommand = 3;
// Pixels under a list line's cell: the gothic's "_" sits on its last row.
constexpr int kRowExtraPixels = 3;
constexpr int kTipWidthPixels = 400;
// OnDropFiles accepts a folder only while start_b shows exactly this text, so it must change
// together with the caption the form gives the idle button.
const std::string kIdleCaption = "抽出開始";
// Holds only while ext_chk is the last enumerator and the values run from 0 without gaps: loops
// cast each index below it to a Ctl.
constexpr std::size_t kCtlCount = static_cast<std::size_t>(Ctl::ext_chk) + 1;

// While a message box of this thread is up: Escape answers a Yes/No box with
// No (the box itself takes Escape only when it has a Cancel button).
HHOOK escape_hook = nullptr;

// Sees messages from the message box's own loop before the box does. It acts only where a No
// button exists, so a box with just OK keeps its usual Escape.
LRESULT CALLBACK EscapeAnswersNo(int code, WPARAM wp, LPARAM lp) {
    const MSG* msg = reinterpret_cast<const MSG*>(lp);
    if (code == MSGF_DIALOGBOX && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
        // The key goes to the focused button, so the box is found by climbing to the top-level
        // window.
        const HWND box = ::GetAncestor(msg->hwnd, GA_ROOT);
        if (box && ::GetDlgItem(box, IDNO)) {
            ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
            // A nonzero result stops the key from being handled any further.
            return 1;
        }
    }
    return ::CallNextHookEx(escape_hook, code, wp, lp);
}

// 1440 twips make an inch: 150 twips are 10 pixels at 96 dpi and 15 at 144. MulDiv rounds to the
// nearest pixel.
int Twips(int twips, int dpi) { return ::MulDiv(twips, dpi, 1440); }

// Returns the chosen command itself, or 0 when the menu is dismissed. The choice therefore does
// not arrive at OnCommand as a message.
UINT TrackMenu(HMENU menu, POINT at, HWND owner) {
    return static_cast<UINT>(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                              at.x, at.y, 0, owner, nullptr));
}

std::size_t IndexOf(Ctl c) { return static_cast<std::size_t>(c); }

// Frames are referred to by name in the layout table. A control without a frame passes null and
// gets null back.
const layout::Control* FrameNamed(const char* name) {
    if (!name) return nullptr;
    for (const auto& c : layout::kControls)
        if (std::strcmp(c.name, name) == 0) return &c;
    return nullptr;
}

// A new option button must be added here. Otherwise OnCommand would not select it on a click, and
// Select would not clear it when another one in its frame is chosen.
bool IsOption(Ctl c) {
    switch (c) {
        case Ctl::eml_o: case Ctl::txt_o: case Ctl::alm_o: case Ctl::mt_o: case Ctl::tm_o:
        case Ctl::s0_o: case Ctl::s50_o: case Ctl::s60_o: case Ctl::s70_o: return true;
        default: return false;
    }
}

struct ControlClass {
    const wchar_t* name;
    DWORD style;
    DWORD ex_style;
};

// Maps a layout kind to a window class and base style; CreateControls then adjusts the style for
// single controls.
ControlClass ClassOf(Kind kind) {
    constexpr DWORD child = WS_CHILD | WS_VISIBLE;
    switch (kind) {
        case Kind::Label: return {L"STATIC", child | SS_LEFT | SS_NOPREFIX, 0};
        case Kind::OpaqueLabel: return {L"STATIC", child | SS_LEFT | SS_NOPREFIX, 0};
        // status_l paints itself whole, with no erase before: no flicker.
        case Kind::CenteredLabel: return {L"STATIC", child | SS_OWNERDRAW, 0};
        case Kind::Button:
        case Kind::SmallBoldButton: return {L"BUTTON", child | WS_TABSTOP | BS_PUSHBUTTON, 0};
        case Kind::Frame: return {L"BUTTON", child | BS_GROUPBOX, 0};
        // BS_RADIOBUTTON does not check itself when clicked. OnCommand calls Select, which moves
        // the mark and the tab stop together.
        case Kind::Option: return {L"BUTTON", child | WS_TABSTOP | BS_RADIOBUTTON, 0};
        case Kind::Combo:
            // The text part can be typed in, which is why OnCommand also handles CBN_EDITCHANGE.
            return {L"COMBOBOX", child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0};
        case Kind::List:
            // Owner-drawn, yet the list keeps the strings (LBS_HASSTRINGS), so DrawListLine and
            // CopySelectedLines can read them back. LBS_NOTIFY brings the double click.
            return {L"LISTBOX", child | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | WS_BORDER |
                                    LBS_NOINTEGRALHEIGHT | LBS_NOTIFY | LBS_EXTENDEDSEL |
                                    LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 0};
        case Kind::Progress: return {PROGRESS_CLASSW, child, 0};
        // Toggles by itself, so OnCommand needs no branch for it.
        case Kind::Check: return {L"BUTTON", child | WS_TABSTOP | BS_AUTOCHECKBOX, 0};
    }
    // Reached only by a kind that has no case above.
    throw std::logic_error("unknown control kind");
}

// A negative height asks for the character height rather than the cell height. 9 points at 96 dpi:
// 9 * 96 / 72 = 12, so the height is -12.
HFONT MakeFont(int dpi, double points, bool bold) {
    const int height = -static_cast<int>(points * dpi / 72.0 + 0.5);
    return ::CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                         SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                         DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN,
                         win::Widen(layout::kFontFamily).c_str());
}

int ScreenDpi() {
    const HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    // 96 is the standard density, used when the device reports nothing usable.
    return dpi > 0 ? dpi : 96;
}

std::string TextOf(HWND h) {
    const int n = ::GetWindowTextLengthW(h);
    // One extra character for the terminator. The announced length can be larger than what is
    // copied, so the string is cut to the count actually received.
    std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
    const int got = ::GetWindowTextW(h, text.data(), n + 1);
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    return win::Narrow(text);
}

}  // namespace

// The object's pointer travels in through CreateWindowExW and is kept in the window's user data
// from WM_NCCREATE to WM_NCDESTROY. Messages outside that span get the default handling. An
// exception from a handler is shown in a box and then ends the process.
LRESULT CALLBACK Win32Window::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        // Set here because messages sent while CreateWindowExW is still running already use hwnd_.
        self->hwnd_ = hwnd;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32Window*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        // Other methods test hwnd_ to learn that the window is gone, among them the paint
        // callbacks and both message loops.
        self->hwnd_ = nullptr;
        return ::DefWindowProcW(hwnd, msg, wp, lp);
    }
    // Nothing may cross the window procedure: the last handler is here.
    try {
        return self->OnMessage(msg, wp, lp);
    } catch (const std::exception& e) {
        ::MessageBoxW(nullptr, win::Widen(WithLineBreaks(UnexpectedErrorText(e.what()))).c_str(),
                      win::Widen(kAppTitle).c_str(), MB_OK | MB_ICONERROR);
    } catch (...) {
        ::MessageBoxW(nullptr, win::Widen(WithLineBreaks(UnexpectedErrorText(""))).c_str(),
                      win::Widen(kAppTitle).c_str(), MB_OK | MB_ICONERROR);
    }
    ::ExitProcess(kExitUnexpected);
}

// ShowListMenu opens its menu through the track_menu member, which starts out as the function
// above.
Win32Window::Win32Window() : track_menu(TrackMenu) {
    // The class is registered once per process, at the first construction. If that fails, atom
    // stays 0 and later constructions throw too.
    static const ATOM atom = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &Win32Window::WndProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hIcon = ::LoadIconW(wc.hInstance, MAKEINTRESOURCEW(kIconId));
        wc.hIconSm = static_cast<HICON>(::LoadImageW(wc.hInstance, MAKEINTRESOURCEW(kIconId),
                                                     IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                     ::GetSystemMetrics(SM_CYSMICON), 0));
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        // A class background given as a system colour must be the colour's index plus one.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kClassName;
        return ::RegisterClassExW(&wc);
    }();
    if (!atom) throw std::runtime_error("cannot register the window class");

    // A system brush, owned by the system: the destructor must not delete it.
    field_brush_ = ::GetSysColorBrush(COLOR_WINDOW);
    dpi_ = ScreenDpi();
    ::CreateWindowExW(0, kClassName, win::Widen(layout::kCaption).c_str(), kFormStyle,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                      ::GetModuleHandleW(nullptr), this);
    // The handle was stored by WndProc during WM_NCCREATE, so the result of CreateWindowExW is not
    // needed.
    if (!hwnd_) throw std::runtime_error("cannot create the window");
    // The order matters: ApplyLayout sends the fonts to the controls and needs both, and
    // CreateToolTips attaches to existing controls.
    CreateFonts();
    CreateControls();
    ApplyLayout();
    CreateToolTips();
    ::DragAcceptFiles(hwnd_, TRUE);  // a folder from Explorer
}

Win32Window::~Win32Window() {
    // Null when Quit has already destroyed the window. Otherwise the user data is cleared first,
    // so the messages of the destruction no longer reach this object and WM_DESTROY posts no quit.
    if (hwnd_) {
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        ::DestroyWindow(hwnd_);
    }
    // Deleted after the window, whose controls were using them.
    if (font_) ::DeleteObject(font_);
    if (small_bold_font_) ::DeleteObject(small_bold_font_);
}

// Also runs after a DPI change. The controls still hold the old handles until ApplyLayout sends
// the new ones, so that call must follow directly.
void Win32Window::CreateFonts() {
    if (font_) ::DeleteObject(font_);
    if (small_bold_font_) ::DeleteObject(small_bold_font_);
    font_ = MakeFont(dpi_, layout::kFontPoints, false);
    small_bold_font_ = MakeFont(dpi_, layout::kSmallBoldPoints, true);
}

// Creates the windows in table order with no size; ApplyLayout places them. Index i in all_ must
// stay index i in kControls, because ApplyLayout, SetEnabled and OnCommand rely on it.
void Win32Window::CreateControls() {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    all_.clear();
    int id = kFirstControlId;
    for (std::size_t i = 0; i < layout::kControls.size(); ++i) {
        const auto& c = layout::kControls[i];
        const ControlClass cls = ClassOf(c.kind);
        DWORD style = cls.style;
        // The folder is drawn by the window, elided in the middle, its "_"
        // inked (OwnText); SS_NOTIFY lets its tip show.
        if (c.ctl == Ctl::in_fld_n) style = (style & ~SS_TYPEMASK) | SS_OWNERDRAW | SS_NOTIFY;
        // A label with a "_" is drawn by the window (OwnText).
        if (c.kind == Kind::Label && std::strchr(c.caption, '_'))
            style = (style & ~SS_TYPEMASK) | SS_OWNERDRAW;
        // An option's caption is clicked for its option.
        if (layout::OptionCaptionedBy(i)) style |= SS_NOTIFY;
        // Tab into a frame lands on its selected option (Select moves the stop).
        if (c.kind == Kind::Option && !c.selected) style &= ~WS_TABSTOP;
        const HWND h = ::CreateWindowExW(
            cls.ex_style, cls.name, win::Widen(c.caption).c_str(), style, 0, 0, 0, 0, hwnd_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), instance, nullptr);
        all_.push_back(h);
        // Not every layout entry has a Ctl; one without is reachable only through all_.
        if (c.ctl) controls_[IndexOf(*c.ctl)] = h;
        // Remembered for WM_CTLCOLORSTATIC, which gives these labels the field colour, and for
        // IsTransparentLabel, which leaves them out.
        if (c.kind == Kind::OpaqueLabel) opaque_.push_back(h);
        if (c.kind == Kind::Option && c.selected) ::SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0);
    }
    // The box is not sorted, so a combo index is also an index into kReportLevels; OnCommand
    // depends on that for typed text.
    const HWND combo = Handle(Ctl::rep_lebel_cb);
    for (const char* entry : layout::kReportLevels)
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win::Widen(entry).c_str()));
    // The steps given to PaintProgress are positions on this scale.
    const HWND bar = Handle(Ctl::ProgressBar1);
    ::SendMessageW(bar, PBM_SETRANGE32, 0, layout::kProgressSteps);
}

// Positions from twips at the current DPI; also after a move to another monitor.
void Win32Window::ApplyLayout() {
    // The layout gives the client area; the caption and borders are added to obtain the window's
    // size.
    RECT frame{0, 0, Twips(layout::kClientWidth, dpi_), Twips(layout::kClientHeight, dpi_)};
    ::AdjustWindowRectEx(&frame, kFormStyle, FALSE, 0);
    ::SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (std::size_t i = 0; i < layout::kControls.size(); ++i) {
        const auto& c = layout::kControls[i];
        int left = c.left, top = c.top;
        // Positions in a frame count from the frame's corner, but every control is a direct child
        // of the form. A control at 240 in a frame at 120 lies at 360 twips, which is 24 pixels at
        // 96 dpi.
        if (const layout::Control* f = FrameNamed(c.frame)) {
            left += f->left;
            top += f->top;
        }
        // For a combo box of 300 twips at 96 dpi this gives 20 pixels, and the four drop-down rows
        // added below make it 100.
        int height = Twips(c.height, dpi_);
        if (c.kind == Kind::Combo) {
            // A combo box's height includes its drop-down list.
            height += kComboDropRows * Twips(c.height, dpi_);
        }
        ::SetWindowPos(all_[i], nullptr, Twips(left, dpi_), Twips(top, dpi_),
                       Twips(c.width, dpi_), height, SWP_NOZORDER | SWP_NOACTIVATE);
        // Sent without a redraw; the invalidation at the end repaints everything once.
        const HFONT font = c.kind == Kind::SmallBoldButton ? small_bold_font_ : font_;
        ::SendMessageW(all_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    // The list's lines a few pixels taller than the face's cell.
    const HWND list = Handle(Ctl::kekka_list);
    // The metrics are those of the font selected in the DC, so font_ goes in for the measurement
    // and the old font is put back before release.
    const HDC dc = ::GetDC(list);
    const HGDIOBJ old = ::SelectObject(dc, font_);
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    ::SelectObject(dc, old);
    ::ReleaseDC(list, dc);
    ::SendMessageW(list, LB_SETITEMHEIGHT, 0, tm.tmHeight + tm.tmExternalLeading + kRowExtraPixels);
    ::InvalidateRect(hwnd_, nullptr, TRUE);
}

void Win32Window::CreateToolTips() {
    tips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_,
                              nullptr, ::GetModuleHandleW(nullptr), nullptr);
    // The form works without tips; SetCaption and the WM_NOTIFY handling test tips_ for that
    // reason.
    if (!tips_) return;
    ::SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, ::MulDiv(kTipWidthPixels, dpi_, 96));
    const auto add = [this](Ctl c, const std::string& text) {
        std::wstring wide = win::Widen(text);
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        // The tool is identified by the control's handle, and the tip watches that control's mouse
        // messages itself.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = hwnd_;
        tool.uId = reinterpret_cast<UINT_PTR>(Handle(c));
        tool.lpszText = wide.data();
        ::SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    };
    // The folder's tip repeats the whole path, since the label may show it shortened. SetCaption
    // keeps the two in step.
    add(Ctl::in_fld_n, Caption(Ctl::in_fld_n));
    add(Ctl::ext_chk, layout::kExtendedModeTip);
}

void Win32Window::Show(int show_command) {
    ::ShowWindow(hwnd_, show_command);
    ::UpdateWindow(hwnd_);
}

int Win32Window::Run() {
    MSG msg;
    // Stops at WM_QUIT (0) and also on an error (-1).
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (PreTranslate(msg)) continue;
        // Gives the form Tab and arrow keys as in a dialog. hwnd_ is null once the window has been
        // destroyed, while messages may still be coming.
        if (hwnd_ && ::IsDialogMessageW(hwnd_, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    // The exit code handed to PostQuitMessage.
    return static_cast<int>(msg.wParam);
}

std::string Win32Window::Caption(Ctl c) const {
    // The control may still show an older text that display_ has not yet replaced, so the answer
    // comes from display_.
    if (c == Ctl::status_l) return display_.Status();
    return TextOf(Handle(c));
}

void Win32Window::SetCaption(Ctl c, const std::string& text) {
    // Only stored here; PaintStatus writes it to the control when display_ decides to paint.
    if (c == Ctl::status_l) {
        display_.SetStatus(text);
        return;
    }
    // start_b's caption starts and ends a run: the display shows all it holds.
    if (c == Ctl::start_b) display_.PaintNow();
    const HWND h = Handle(c);
    const std::wstring wide = win::Widen(text);
    ::SetWindowTextW(h, wide.c_str());
    // This label is owner-drawn, so the new text appears only when DrawLabel runs again.
    if (c == Ctl::in_fld_n) ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE);
    // The same window and control handle as in CreateToolTips identify the tip whose text is
    // replaced.
    if (c == Ctl::in_fld_n && tips_) {
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = hwnd_;
        tool.uId = reinterpret_cast<UINT_PTR>(h);
        std::wstring tip = wide;
        tool.lpszText = tip.data();
        ::SendMessageW(tips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    if (IsTransparentLabel(h)) EraseBehind(h, false);
}

// True for static labels that paint no background of their own. Owner-drawn ones fill their whole
// area in DrawLabel, and opaque ones are filled with the field brush, so neither needs
// EraseBehind.
bool Win32Window::IsTransparentLabel(HWND h) const {
    wchar_t cls[16] = {};
    ::GetClassNameW(h, cls, 16);
    // These style bits mean a label's type only on a STATIC control, hence the class comparison in
    // the result.
    const bool own_paint = (::GetWindowLongW(h, GWL_STYLE) & SS_TYPEMASK) == SS_OWNERDRAW;
    return ::lstrcmpiW(cls, L"STATIC") == 0 && !own_paint &&
           std::find(opaque_.begin(), opaque_.end(), h) == opaque_.end();
}

// Into a memory bitmap, then copied at once: the label is never seen blank.
// The folder is drawn as a field, elided in the middle when it is too long.
void Win32Window::DrawLabel(const DRAWITEMSTRUCT& item, bool centred) {
    const bool field = item.hwndItem == Handle(Ctl::in_fld_n);
    const RECT r = item.rcItem;
    const int w = r.right - r.left, h = r.bottom - r.top;
    const HDC mem = ::CreateCompatibleDC(item.hDC);
    const HBITMAP bitmap = ::CreateCompatibleBitmap(item.hDC, w, h);
    // The bitmap originally in the DC is kept and selected again at the end, because GDI does not
    // delete a bitmap that is still selected.
    const HGDIOBJ old_bitmap = ::SelectObject(mem, bitmap);
    RECT local{0, 0, w, h};
    ::FillRect(mem, &local, ::GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE));
    // A new memory DC starts with the system font. Ours must be in place before the text is
    // measured or shortened below.
    const HGDIOBJ old_font = ::SelectObject(mem, font_);
    ::SetBkMode(mem, TRANSPARENT);
    // Disabled wins over both other cases: a greyed folder field uses the grey ink too.
    const int ink = !::IsWindowEnabled(item.hwndItem) ? COLOR_GRAYTEXT : field ? COLOR_WINDOWTEXT : COLOR_BTNTEXT;
    ::SetTextColor(mem, ::GetSysColor(ink));
    std::wstring text = win::Widen(TextOf(item.hwndItem));
    if (field) text = win::ElidedInTheMiddle(mem, text, w);
    const int x = centred ? (w - win::TextWidth(mem, text)) / 2 : 0;
    // A centred text wider than the label would start left of it: width 100 and text 140 give -20,
    // which becomes 0, so the beginning stays visible.
    win::DrawOwnText(mem, std::max(x, 0), 0, text);
    ::BitBlt(item.hDC, r.left, r.top, w, h, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old_font);
    ::SelectObject(mem, old_bitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(mem);
}

void Win32Window::DrawListLine(const DRAWITEMSTRUCT& item) {
    // An empty list that has the focus asks for item -1; there is no line to draw.
    if (item.itemID == static_cast<UINT>(-1)) return;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    ::FillRect(item.hDC, &item.rcItem, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const LRESULT n = ::SendMessageW(item.hwndItem, LB_GETTEXTLEN, item.itemID, 0);
    // An error length of -1 becomes 0. The terminator that LB_GETTEXT writes falls on the string's
    // own.
    std::wstring text(static_cast<std::size_t>(std::max<LRESULT>(n, 0)), L'\0');
    ::SendMessageW(item.hwndItem, LB_GETTEXT, item.itemID, reinterpret_cast<LPARAM>(text.data()));
    const HGDIOBJ old_font = ::SelectObject(item.hDC, font_);
    ::SetBkMode(item.hDC, TRANSPARENT);
    ::SetTextColor(item.hDC, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    // The 1 pixel above the text comes out of the kRowExtraPixels added to the row height in
    // ApplyLayout.
    win::DrawOwnText(item.hDC, item.rcItem.left + 2, item.rcItem.top + 1, text);
    ::SelectObject(item.hDC, old_font);
    // Drawn last, since it inverts the pixels that are already there.
    if (item.itemState & ODS_FOCUS) ::DrawFocusRect(item.hDC, &item.rcItem);
}

// A transparent label draws no background: the window repaints what lies
// behind it, so that a shorter text leaves nothing of the longer one.
void Win32Window::EraseBehind(HWND h, bool now) {
    // The label's rectangle is read in screen coordinates and mapped, as two points, into the
    // form's.
    RECT r;
    ::GetWindowRect(h, &r);
    ::MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
    // The children are included so that the label itself, and a frame whose line crosses the area,
    // are drawn again over the erased background.
    UINT flags = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN;
    // Without this the area is only marked and gets painted with the next paint message.
    if (now) flags |= RDW_UPDATENOW;
    ::RedrawWindow(hwnd_, &r, nullptr, flags);
}

bool Win32Window::Enabled(Ctl c) const { return ::IsWindowEnabled(Handle(c)) != FALSE; }

void Win32Window::SetEnabled(Ctl c, bool on) {
    ::EnableWindow(Handle(c), on ? TRUE : FALSE);
    // A frame holds its option buttons and their captions: they follow it,
    // the captions greyed as the buttons are.
    const char* name = layout::Find(c).name;
    // A control that is not a frame finds no entry naming it, so the loop changes nothing then.
    for (std::size_t i = 0; i < layout::kControls.size(); ++i) {
        const auto& child = layout::kControls[i];
        if (!child.frame || std::strcmp(child.frame, name) != 0) continue;
        if (child.kind != Kind::Option && child.kind != Kind::Label) continue;
        // A child already in the wanted state is skipped, which spares its label a needless erase
        // and repaint.
        if ((::IsWindowEnabled(all_[i]) != FALSE) == on) continue;
        ::EnableWindow(all_[i], on ? TRUE : FALSE);
        if (IsTransparentLabel(all_[i])) EraseBehind(all_[i], false);
    }
}

// The three controls fed by display_ are only reported as changed and wait for its next paint. Any
// other control is painted before this returns.
void Win32Window::Repaint(Ctl c) {
    if (c == Ctl::status_l || c == Ctl::ProgressBar1 || c == Ctl::kekka_list) {
        display_.Changed();
        return;
    }
    const HWND h = Handle(c);
    if (IsTransparentLabel(h))
        EraseBehind(h, true);
    else
        ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

bool Win32Window::Selected(Ctl option) const {
    return ::SendMessageW(Handle(option), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Clears the other options of the same frame and leaves those of other frames alone. The peers are
// found through the layout, not by window order or group styles.
void Win32Window::Select(Ctl option) {
    const Ctl frame = layout::FrameOf(option);
    for (std::size_t i = 0; i < kCtlCount; ++i) {
        const Ctl other = static_cast<Ctl>(i);
        if (!IsOption(other) || layout::FrameOf(other) != frame) continue;
        const HWND h = Handle(other);
        ::SendMessageW(h, BM_SETCHECK, other == option ? BST_CHECKED : BST_UNCHECKED, 0);
        // The frame's one tab stop is its selected option.
        const LONG style = ::GetWindowLongW(h, GWL_STYLE);
        ::SetWindowLongW(h, GWL_STYLE, other == option ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
    }
}

void Win32Window::SetComboIndex(int index) {
    ::SendMessageW(Handle(Ctl::rep_lebel_cb), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // Read back rather than copied from index: a position outside the list clears the selection
    // and gives -1. Setting the selection by message raises no CBN_SELCHANGE, so OnCommand would
    // not record it.
    combo_index_ = static_cast<int>(::SendMessageW(Handle(Ctl::rep_lebel_cb), CB_GETCURSEL, 0, 0));
}

bool Win32Window::Checked(Ctl box) const {
    return ::SendMessageW(Handle(box), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32Window::SetChecked(Ctl box, bool on) {
    ::SendMessageW(Handle(box), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Win32Window::ListClear() {
    ::SendMessageW(Handle(Ctl::kekka_list), LB_RESETCONTENT, 0, 0);
    ::SendMessageW(Handle(Ctl::kekka_list), LB_SETHORIZONTALEXTENT, 0, 0);
    // The item data of the lines are positions in this vector, so the lines and the vector must be
    // emptied together.
    list_files_.clear();
    list_widest_ = 0;
}

void Win32Window::ListAdd(const std::string& item) { ListAddFile(item, {}); }

// The line goes in at once, drawn at the next paint (its redraw is held).
void Win32Window::ListAddFile(const std::string& item, const std::string& file_path) {
    const HWND list = Handle(Ctl::kekka_list);
    // Redraw is switched off once for a whole batch of lines; FinishPaint switches it on again and
    // clears the flag.
    if (!list_held_) {
        ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        list_held_ = true;
    }
    const std::wstring wide = win::Widen(item);
    const LRESULT row = ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    // A negative row means the list refused the line. No path is stored then, nor for a line
    // without a file.
    if (row >= 0 && !file_path.empty()) {
        // The line's data is the path's position plus one: the first path is stored as 1. A line
        // without a file keeps 0, which OnListDoubleClick reads as "no file".
        list_files_.push_back(file_path);
        ::SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(row),
                       static_cast<LPARAM>(list_files_.size()));
    }
    const HDC dc = ::GetDC(list);
    const HGDIOBJ old = ::SelectObject(dc, font_);
    SIZE size{};
    ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(list, dc);
    // Only the widest line so far is kept; FinishPaint turns it into the horizontal scroll range.
    // The extra 6 pixels leave a margin around the text.
    list_widest_ = std::max(list_widest_, static_cast<int>(size.cx) + kRowExtraPixels * 2);
    display_.Changed();
}

void Win32Window::SetProgressMax(float max) { display_.SetProgressMax(max); }

void Win32Window::SetProgressMin(float min) { display_.SetProgressMin(min); }

void Win32Window::SetProgressValue(float value) { display_.SetProgressValue(value); }

// The timer's message comes in the next yield once its time has come.
void Win32Window::Arm(RunDisplay::Clock::duration wait) {
    if (!hwnd_) return;
    // The conversion drops fractions of a millisecond, so one is added and the timer does not fire
    // early: 33.7 ms gives 33, then 34. Setting the same timer id again replaces the earlier wait.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wait);
    ::SetTimer(hwnd_, kPaintTimer, static_cast<UINT>(ms.count()) + 1, nullptr);
}

void Win32Window::Disarm() {
    // A WM_TIMER already waiting in the queue is not removed by this and can still lead to
    // display_.Due().
    if (hwnd_) ::KillTimer(hwnd_, kPaintTimer);
}

void Win32Window::PaintStatus(const std::string& text) {
    if (!hwnd_) return;
    // The text is stored in the control because DrawLabel reads it from there. No erase is
    // requested, as DrawLabel covers the whole label.
    const HWND status = Handle(Ctl::status_l);
    ::SetWindowTextW(status, win::Widen(text).c_str());
    ::RedrawWindow(status, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void Win32Window::PaintProgress(int step) {
    if (!hwnd_) return;
    const HWND bar = Handle(Ctl::ProgressBar1);
    ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(step), 0);
    ::UpdateWindow(bar);  // what the new position changed, painted now
}

void Win32Window::FinishPaint() {
    if (!hwnd_) return;
    const HWND list = Handle(Ctl::kekka_list);
    ::SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(list_widest_), 0);
    // Turning redraw on does not repaint what was added meanwhile, so the whole list, with its
    // scroll bars, is redrawn here in one go.
    if (list_held_) {
        list_held_ = false;
        ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
        ::RedrawWindow(list, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    }
}

// A line that names a file shows it; another line (the summary) offers the
// run's results, as the menu does.
void Win32Window::OnListDoubleClick() {
    const HWND list = Handle(Ctl::kekka_list);
    // The first click of the double click has put the caret on this row. With multiple selection
    // allowed, the caret names one row where the selection might name several.
    const LRESULT row = ::SendMessageW(list, LB_GETCARETINDEX, 0, 0);
    if (row < 0) return;
    const LRESULT n = ::SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
    // 0 marks a line without a file, and a value past the end matches no stored path. Both lead to
    // the menu, if there are results to open.
    if (n <= 0 || static_cast<std::size_t>(n) > list_files_.size()) {
        POINT at{};
        ::GetCursorPos(&at);
        if (Events() && Events()->CanOpenResults()) ShowListMenu(at);
        return;
    }
    // Undoes the plus one from ListAddFile: data 1 is list_files_[0].
    if (Events()) Events()->OnShowFile(list_files_[static_cast<std::size_t>(n) - 1]);
}

// Joins the selected lines from top to bottom, whatever the order in which they were selected.
void Win32Window::CopySelectedLines() {
    const HWND list = Handle(Ctl::kekka_list);
    std::wstring text;
    const LRESULT n = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        if (::SendMessageW(list, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0) continue;
        std::wstring line(static_cast<std::size_t>(::SendMessageW(list, LB_GETTEXTLEN, i, 0)), L'\0');
        ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line.data()));
        // The line break goes between lines, so a single line is copied without one.
        if (!text.empty()) text += L"\r\n";
        text += line;
    }
    // With nothing selected the clipboard keeps its content; it is emptied only once it has been
    // opened.
    if (text.empty() || !::OpenClipboard(hwnd_)) return;
    ::EmptyClipboard();
    // CF_UNICODETEXT needs the terminator, hence one more character.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::memcpy(::GlobalLock(memory), text.c_str(), bytes);
        ::GlobalUnlock(memory);
        // On success the clipboard owns the memory and it must not be freed here; only a refused
        // block is still ours.
        if (!::SetClipboardData(CF_UNICODETEXT, memory)) ::GlobalFree(memory);
    }
    ::CloseClipboard();
}

void Win32Window::OnContextMenu(HWND from, LPARAM at) {
    if (from != Handle(Ctl::kekka_list)) return;
    // The casts keep the sign: on a monitor left of or above the main one the coordinates are
    // negative.
    POINT p{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    if (at == -1) {  // from the keyboard: at the list's corner
        p = {0, 0};
        ::ClientToScreen(from, &p);
    }
    ShowListMenu(p);
}

void Win32Window::ShowListMenu(POINT at) {
    WindowEvents* events = Events();
    // "Open" entries stay visible but grey while there are no results.
    const UINT results = (events && events->CanOpenResults()) ? MF_ENABLED : MF_GRAYED;
    const HMENU menu = ::CreatePopupMenu();
    ::AppendMenuW(menu, MF_STRING, kCopyCommand, L"コピー");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING | results, kOpenOutputCommand, L"出力フォルダを開く");
    ::AppendMenuW(menu, MF_STRING | results, kOpenLogCommand, L"ログを開く");
    const UINT chosen = track_menu(menu, at, hwnd_);
    ::DestroyMenu(menu);
    // Read again because messages run while the menu is open: the window may have been destroyed
    // meanwhile, and WM_DESTROY sets the events to null.
    events = Events();
    if (chosen == kCopyCommand) {
        CopySelectedLines();
    } else if (events && chosen == kOpenOutputCommand) {
        events->OnOpenOutputFolder();
    } else if (events && chosen == kOpenLogCommand) {
        events->OnOpenLog();
    }
}

// The folder's tip, one line drawn by the tool tip itself: its "_" inked
// after, where the tip drew them. (A tip wrapped over lines keeps its own.)
LRESULT Win32Window::OnTipDraw(const NMTTCUSTOMDRAW& draw) {
    // The drawing after the tip's own text is announced only if it is asked for at this first
    // stage.
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYPOSTPAINT;
    if (draw.nmcd.dwDrawStage != CDDS_POSTPAINT) return CDRF_DODEFAULT;
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // The extended mode's tip belongs to the same tool tip window; it is left as drawn.
    if (!::SendMessageW(tips_, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) ||
        tool.uId != reinterpret_cast<UINT_PTR>(Handle(Ctl::in_fld_n)))
        return CDRF_DODEFAULT;
    const std::wstring text = win::Widen(Caption(Ctl::in_fld_n));
    const RECT& r = draw.nmcd.rc;
    // A text wider than the tip's rectangle has been wrapped, and positions computed for one line
    // would be wrong.
    if (win::TextWidth(draw.nmcd.hdc, text) <= r.right - r.left)
        win::InkUnderscores(draw.nmcd.hdc, r.left, r.top, text);
    return CDRF_DODEFAULT;
}

// A dropped folder becomes the mail folder, as if chosen in the picker.
void Win32Window::OnDropFiles(WPARAM wp) {
    const auto drop = reinterpret_cast<HDROP>(wp);
    std::wstring path;
    // Asked with this index, the function returns the number of dropped items. Several at once
    // leave the path empty and are ignored.
    if (::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
        // Room for the terminator first, then cut to the number of characters copied.
        path.resize(::DragQueryFileW(drop, 0, nullptr, 0) + 1);
        path.resize(::DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size())));
    }
    ::DragFinish(drop);
    const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(path.c_str());
    // A file, or a path that cannot be read, is ignored without a message.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    // While a run is going on start_b has another caption, and the folder must not change under
    // it.
    if (Caption(Ctl::start_b) != kIdleCaption) return;
    // Without a trailing "\", except a drive's root.
    while (path.size() > 3 && path.back() == L'\\') path.pop_back();
    SetCaption(Ctl::in_fld_n, win::Narrow(path));
}

// Handles the keys that must not reach IsDialogMessageW and returns true when it has used one. Run
// and Yield both call it first, so the keys work during a run as well.
bool Win32Window::PreTranslate(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || !hwnd_) return false;
    if (msg.wParam == VK_RETURN) {
        // Enter presses the button that has the focus. Without this, IsDialogMessageW would turn
        // it into an IDOK command that matches no control.
        for (Ctl c : {Ctl::in_fld_b, Ctl::start_b, Ctl::end_b})
            if (msg.hwnd == Handle(c)) {
                // Posted: a run started from here runs from the loop, as a click does.
                ::PostMessageW(msg.hwnd, BM_CLICK, 0, 0);
                return true;
            }
    }
    // The sign bit of the key state tells that Ctrl is held down.
    if (msg.wParam == 'C' && msg.hwnd == Handle(Ctl::kekka_list) && ::GetKeyState(VK_CONTROL) < 0) {
        CopySelectedLines();
        return true;
    }
    return false;
}

Answer Win32Window::MessageBox(const std::string& text, Buttons buttons, Icon icon,
                               const std::string& title) {
    display_.PaintNow();  // the box shows over what is current
    UINT type = (buttons == Buttons::YesNo ? MB_YESNO : MB_OK) | MB_DEFBUTTON1 | MB_APPLMODAL;
    if (icon == Icon::Information) type |= MB_ICONINFORMATION;
    // A box raised before the form is shown gets no owner.
    const HWND owner = ::IsWindowVisible(hwnd_) ? hwnd_ : nullptr;
    // Boxes can nest, since messages keep running under an open one. The outer box's hook is kept
    // here and put back afterwards.
    const HHOOK outer = escape_hook;
    if (buttons == Buttons::YesNo)
        escape_hook = ::SetWindowsHookExW(WH_MSGFILTER, EscapeAnswersNo, nullptr, ::GetCurrentThreadId());
    const int answer = ::MessageBoxW(owner, win::Widen(text).c_str(), win::Widen(title).c_str(), type);
    if (buttons == Buttons::YesNo && escape_hook) ::UnhookWindowsHookEx(escape_hook);
    if (buttons == Buttons::YesNo) escape_hook = outer;
    if (buttons == Buttons::Ok) return Answer::Ok;
    // Everything but Yes counts as No, including a box that could not be shown.
    return answer == IDYES ? Answer::Yes : Answer::No;
}

std::string Win32Window::BrowseForFolder(const std::string& title,
                                         const std::string& initial_folder) {
    // As in MessageBox, so that the form behind the dialog is up to date.
    display_.PaintNow();
    return win::BrowseForFolder(hwnd_, title, initial_folder);
}

// Lets every pending message run, then returns (no waiting for new ones).
void Win32Window::Yield() {
    // Gives display_ the chance to paint changes held back so far, before the messages run.
    display_.AtYield();
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));  // for the main loop
            return;
        }
        if (PreTranslate(msg)) continue;
        if (hwnd_ && ::IsDialogMessageW(hwnd_, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

void Win32Window::Quit() {
    // Must come first: DestroyWindow delivers WM_DESTROY before it returns, and only with this set
    // does that handler post the quit.
    quitting_ = true;
    if (hwnd_) ::DestroyWindow(hwnd_);
}

// Sorts notifications by the sending handle: the combo box and the list first, with their own
// codes, then clicks on option captions, and last clicks on the controls themselves.
void Win32Window::OnCommand(HWND from, int code) {
    WindowEvents* events = Events();
    if (from == Handle(Ctl::rep_lebel_cb)) {
        const HWND combo = from;
        if (code == CBN_SELCHANGE) {
            combo_index_ = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
        } else if (code == CBN_EDITCHANGE) {
            // Typed text selects the entry it spells out, and otherwise none.
            const std::string typed = TextOf(combo);
            // A text equal to the second entry gives 1; a partly typed one matches nothing and
            // leaves -1.
            combo_index_ = -1;
            for (std::size_t i = 0; i < layout::kReportLevels.size(); ++i)
                if (typed == layout::kReportLevels[i]) combo_index_ = static_cast<int>(i);
        }
        return;
    }
    if (from == Handle(Ctl::kekka_list)) {
        if (code == LBN_DBLCLK) OnListDoubleClick();
        return;
    }
    if (code != BN_CLICKED) return;  // also STN_CLICKED, of a caption
    // Captions have no handling by Ctl, so the sender is looked up by its place in the layout,
    // which tells the option it belongs to.
    for (std::size_t i = 0; i < all_.size(); ++i) {
        if (all_[i] != from) continue;
        if (const std::optional<Ctl> option = layout::OptionCaptionedBy(i)) {
            // A caption of a disabled option does nothing, just as the option itself would.
            if (::IsWindowEnabled(Handle(*option))) {
                Select(*option);
                ::SetFocus(Handle(*option));
            }
            return;
        }
    }
    // Checks and other controls that match no branch below simply return.
    for (std::size_t i = 0; i < kCtlCount; ++i) {
        const Ctl c = static_cast<Ctl>(i);
        if (Handle(c) != from) continue;
        if (IsOption(c)) {
            Select(c);
        } else if (events && c == Ctl::start_b) {
            events->OnStartClick();
        } else if (events && c == Ctl::end_b) {
            events->OnEndClick();
        } else if (events && c == Ctl::in_fld_b) {
            events->OnFolderButtonClick();
        }
        return;
    }
}

// Messages handled completely return here. A break leads to the default procedure, which also
// happens for the activation, so the system's own part of it still runs.
LRESULT Win32Window::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_COMMAND:
            OnCommand(reinterpret_cast<HWND>(lp), HIWORD(wp));
            return 0;
        case WM_CTLCOLORSTATIC: {
            const HWND from = reinterpret_cast<HWND>(lp);
            const HDC dc = reinterpret_cast<HDC>(wp);
            if (std::find(opaque_.begin(), opaque_.end(), from) != opaque_.end()) {
                ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
                ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
                // The returned brush fills the label's background; it stays owned by the window
                // object and is not freed by the caller.
                return reinterpret_cast<LRESULT>(field_brush_);
            }
            // Transparent labels: the window (and a frame's line) shows through.
            ::SetTextColor(dc, ::GetSysColor(::IsWindowEnabled(from) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
            ::SetBkMode(dc, TRANSPARENT);
            // The empty brush fills nothing, so old text would remain under new text; SetCaption
            // and Repaint call EraseBehind for this reason.
            return reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            if (item->CtlType == ODT_LISTBOX) {
                DrawListLine(*item);
                return TRUE;
            }
            if (item->CtlType == ODT_STATIC) {
                // status_l is centred; the other owner-drawn labels start at the left.
                DrawLabel(*item, item->hwndItem == Handle(Ctl::status_l));
                return TRUE;
            }
            break;
        }
        case WM_TIMER:
            if (wp == kPaintTimer) {
                // The wait set by Arm is over, and display_ may paint what it has held back.
                display_.Due();
                return 0;
            }
            break;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lp);
            if (tips_ && header->hwndFrom == tips_ && header->code == NM_CUSTOMDRAW)
                return OnTipDraw(*reinterpret_cast<const NMTTCUSTOMDRAW*>(lp));
            break;
        }
        case WM_DROPFILES:
            OnDropFiles(wp);
            return 0;
        case WM_CONTEXTMENU:
            OnContextMenu(reinterpret_cast<HWND>(wp), lp);
            return 0;
        case WM_ACTIVATE:
            // Only the first activation counts. Later ones, such as the return from a message box,
            // must not raise OnActivate again.
            if (LOWORD(wp) != WA_INACTIVE && !activated_) {
                activated_ = true;
                // The box waits until the activation is complete.
                ::PostMessageW(hwnd_, kMsgActivated, 0, 0);
            }
            break;
        case kMsgActivated:
            if (WindowEvents* events = Events()) events->OnActivate();
            return 0;
        case WM_CLOSE: {
            // The close box, the system menu and Alt+F4 all arrive here.
            WindowEvents* events = Events();
            // The events can refuse the close, and the window then stays. Without events nothing
            // can object.
            if (!events || events->OnCloseRequest()) Quit();
            return 0;
        }
        case WM_QUERYENDSESSION: {
            WindowEvents* events = Events();
            // Only answers whether the session may end. The window is not closed yet, because
            // another program can still refuse.
            return (!events || events->OnCloseRequest()) ? TRUE : FALSE;
        }
        case WM_ENDSESSION:
            // wp is nonzero only if the session really ends; after a refusal the program goes on.
            if (wp) Quit();
            return 0;
        case WM_DPICHANGED: {
            // The new density must be stored first, as fonts and layout are both computed from it.
            dpi_ = HIWORD(wp);
            CreateFonts();
            ApplyLayout();
            // Only the suggested position is used: ApplyLayout has already set the size from the
            // twips.
            const RECT* suggested = reinterpret_cast<const RECT*>(lp);
            ::SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_DESTROY:
            SetEvents(nullptr);  // no event of the window runs any more
            // Only Quit ends the message loop; a window destroyed in another way posts nothing.
            if (quitting_) ::PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace mervola
