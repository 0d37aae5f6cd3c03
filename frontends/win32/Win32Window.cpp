#include "frontends/win32/Win32Window.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "form/FormLayout.h"
#include "platform/win32/WinText.h"
#include "frontends/win32/BrowseForFolder.h"

namespace mervola {

namespace {

using layout::Kind;

constexpr wchar_t kClassName[] = L"MervolaMainWindow";
constexpr UINT kMsgActivated = WM_APP + 1;  // the first activation, after WM_ACTIVATE returns
constexpr int kFirstControlId = 100;
constexpr int kIconId = 1;
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr int kComboDropRows = 4;

int Twips(int twips, int dpi) { return ::MulDiv(twips, dpi, 1440); }

std::size_t IndexOf(Ctl c) { return static_cast<std::size_t>(c); }

const layout::Control* FrameNamed(const char* name) {
    if (!name) return nullptr;
    for (const auto& c : layout::kControls)
        if (std::strcmp(c.name, name) == 0) return &c;
    return nullptr;
}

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

ControlClass ClassOf(Kind kind) {
    constexpr DWORD child = WS_CHILD | WS_VISIBLE;
    switch (kind) {
        case Kind::Label: return {L"STATIC", child | SS_LEFT | SS_NOPREFIX, 0};
        case Kind::OpaqueLabel: return {L"STATIC", child | SS_LEFT | SS_NOPREFIX, 0};
        case Kind::CenteredLabel: return {L"STATIC", child | SS_CENTER | SS_NOPREFIX, 0};
        case Kind::Button:
        case Kind::SmallBoldButton: return {L"BUTTON", child | WS_TABSTOP | BS_PUSHBUTTON, 0};
        case Kind::Frame: return {L"BUTTON", child | BS_GROUPBOX, 0};
        case Kind::Option: return {L"BUTTON", child | WS_TABSTOP | BS_RADIOBUTTON, 0};
        case Kind::Combo:
            return {L"COMBOBOX", child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0};
        case Kind::List:
            return {L"LISTBOX", child | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | WS_BORDER |
                                    LBS_NOINTEGRALHEIGHT | LBS_NOTIFY, 0};
        case Kind::Progress: return {PROGRESS_CLASSW, child, 0};
    }
    throw std::logic_error("unknown control kind");
}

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
    return dpi > 0 ? dpi : 96;
}

std::string TextOf(HWND h) {
    const int n = ::GetWindowTextLengthW(h);
    std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
    const int got = ::GetWindowTextW(h, text.data(), n + 1);
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    return win::Narrow(text);
}

}  // namespace

LRESULT CALLBACK Win32Window::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        self->hwnd_ = hwnd;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32Window*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        return ::DefWindowProcW(hwnd, msg, wp, lp);
    }
    return self->OnMessage(msg, wp, lp);
}

Win32Window::Win32Window() {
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
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kClassName;
        return ::RegisterClassExW(&wc);
    }();
    if (!atom) throw std::runtime_error("cannot register the window class");

    field_brush_ = ::GetSysColorBrush(COLOR_WINDOW);
    dpi_ = ScreenDpi();
    ::CreateWindowExW(0, kClassName, win::Widen(layout::kCaption).c_str(), kFormStyle,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                      ::GetModuleHandleW(nullptr), this);
    if (!hwnd_) throw std::runtime_error("cannot create the window");
    CreateFonts();
    CreateControls();
    ApplyLayout();
}

Win32Window::~Win32Window() {
    if (hwnd_) {
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        ::DestroyWindow(hwnd_);
    }
    if (font_) ::DeleteObject(font_);
    if (small_bold_font_) ::DeleteObject(small_bold_font_);
}

void Win32Window::CreateFonts() {
    if (font_) ::DeleteObject(font_);
    if (small_bold_font_) ::DeleteObject(small_bold_font_);
    font_ = MakeFont(dpi_, layout::kFontPoints, false);
    small_bold_font_ = MakeFont(dpi_, layout::kSmallBoldPoints, true);
}

void Win32Window::CreateControls() {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    all_.clear();
    int id = kFirstControlId;
    for (const auto& c : layout::kControls) {
        const ControlClass cls = ClassOf(c.kind);
        const HWND h = ::CreateWindowExW(
            cls.ex_style, cls.name, win::Widen(c.caption).c_str(), cls.style, 0, 0, 0, 0, hwnd_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), instance, nullptr);
        all_.push_back(h);
        if (c.ctl) controls_[IndexOf(*c.ctl)] = h;
        if (c.kind == Kind::OpaqueLabel) opaque_.push_back(h);
        if (c.kind == Kind::Option && c.selected) ::SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0);
    }
    const HWND combo = Handle(Ctl::rep_lebel_cb);
    for (const char* entry : layout::kReportLevels)
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win::Widen(entry).c_str()));
    const HWND bar = Handle(Ctl::ProgressBar1);
    ::SendMessageW(bar, PBM_SETRANGE32, 0, layout::kProgressSteps);
    UpdateProgress();
}

// Positions from twips at the current DPI; also after a move to another monitor.
void Win32Window::ApplyLayout() {
    RECT frame{0, 0, Twips(layout::kClientWidth, dpi_), Twips(layout::kClientHeight, dpi_)};
    ::AdjustWindowRectEx(&frame, kFormStyle, FALSE, 0);
    ::SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (std::size_t i = 0; i < layout::kControls.size(); ++i) {
        const auto& c = layout::kControls[i];
        int left = c.left, top = c.top;
        if (const layout::Control* f = FrameNamed(c.frame)) {
            left += f->left;
            top += f->top;
        }
        int height = Twips(c.height, dpi_);
        if (c.kind == Kind::Combo) {
            // A combo box's height includes its drop-down list.
            height += kComboDropRows * Twips(c.height, dpi_);
        }
        ::SetWindowPos(all_[i], nullptr, Twips(left, dpi_), Twips(top, dpi_),
                       Twips(c.width, dpi_), height, SWP_NOZORDER | SWP_NOACTIVATE);
        const HFONT font = c.kind == Kind::SmallBoldButton ? small_bold_font_ : font_;
        ::SendMessageW(all_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    ::InvalidateRect(hwnd_, nullptr, TRUE);
}

void Win32Window::Show(int show_command) {
    ::ShowWindow(hwnd_, show_command);
    ::UpdateWindow(hwnd_);
}

int Win32Window::Run() {
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (hwnd_ && ::IsDialogMessageW(hwnd_, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

std::string Win32Window::Caption(Ctl c) const { return TextOf(Handle(c)); }

void Win32Window::SetCaption(Ctl c, const std::string& text) {
    const HWND h = Handle(c);
    ::SetWindowTextW(h, win::Widen(text).c_str());
    if (IsTransparentLabel(h)) EraseBehind(h, false);
}

bool Win32Window::IsTransparentLabel(HWND h) const {
    wchar_t cls[16] = {};
    ::GetClassNameW(h, cls, 16);
    return ::lstrcmpiW(cls, L"STATIC") == 0 &&
           std::find(opaque_.begin(), opaque_.end(), h) == opaque_.end();
}

// A transparent label draws no background: the window repaints what lies
// behind it, so that a shorter text leaves nothing of the longer one.
void Win32Window::EraseBehind(HWND h, bool now) {
    RECT r;
    ::GetWindowRect(h, &r);
    ::MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
    UINT flags = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN;
    if (now) flags |= RDW_UPDATENOW;
    ::RedrawWindow(hwnd_, &r, nullptr, flags);
}

bool Win32Window::Enabled(Ctl c) const { return ::IsWindowEnabled(Handle(c)) != FALSE; }

void Win32Window::SetEnabled(Ctl c, bool on) {
    ::EnableWindow(Handle(c), on ? TRUE : FALSE);
    // A frame holds its option buttons: they follow it.
    const char* name = layout::Find(c).name;
    for (std::size_t i = 0; i < layout::kControls.size(); ++i) {
        const auto& child = layout::kControls[i];
        if (child.frame && std::strcmp(child.frame, name) == 0 && child.kind == Kind::Option)
            ::EnableWindow(all_[i], on ? TRUE : FALSE);
    }
}

void Win32Window::Repaint(Ctl c) {
    const HWND h = Handle(c);
    if (IsTransparentLabel(h))
        EraseBehind(h, true);
    else
        ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

bool Win32Window::Selected(Ctl option) const {
    return ::SendMessageW(Handle(option), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32Window::Select(Ctl option) {
    const Ctl frame = layout::FrameOf(option);
    for (std::size_t i = 0; i <= IndexOf(Ctl::kekka_list); ++i) {
        const Ctl other = static_cast<Ctl>(i);
        if (IsOption(other) && layout::FrameOf(other) == frame)
            ::SendMessageW(Handle(other), BM_SETCHECK, other == option ? BST_CHECKED : BST_UNCHECKED,
                           0);
    }
}

void Win32Window::SetComboIndex(int index) {
    ::SendMessageW(Handle(Ctl::rep_lebel_cb), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    combo_index_ = static_cast<int>(::SendMessageW(Handle(Ctl::rep_lebel_cb), CB_GETCURSEL, 0, 0));
}

void Win32Window::ListClear() { ::SendMessageW(Handle(Ctl::kekka_list), LB_RESETCONTENT, 0, 0); }

void Win32Window::ListAdd(const std::string& item) {
    const HWND list = Handle(Ctl::kekka_list);
    ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win::Widen(item).c_str()));
    ::UpdateWindow(list);
}

void Win32Window::SetProgressMax(float max) {
    progress_max_ = max;
    UpdateProgress();
}

void Win32Window::SetProgressMin(float min) {
    progress_min_ = min;
    UpdateProgress();
}

void Win32Window::SetProgressValue(float value) {
    progress_value_ = value;
    UpdateProgress();
}

void Win32Window::UpdateProgress() {
    ::SendMessageW(Handle(Ctl::ProgressBar1), PBM_SETPOS,
                   static_cast<WPARAM>(layout::ProgressStep(progress_min_, progress_max_, progress_value_)),
                   0);
}

Answer Win32Window::MessageBox(const std::string& text, Buttons buttons, Icon icon,
                               const std::string& title) {
    UINT type = (buttons == Buttons::YesNo ? MB_YESNO : MB_OK) | MB_DEFBUTTON1 | MB_APPLMODAL;
    if (icon == Icon::Information) type |= MB_ICONINFORMATION;
    const HWND owner = ::IsWindowVisible(hwnd_) ? hwnd_ : nullptr;
    const int answer = ::MessageBoxW(owner, win::Widen(text).c_str(), win::Widen(title).c_str(), type);
    if (buttons == Buttons::Ok) return Answer::Ok;
    return answer == IDYES ? Answer::Yes : Answer::No;
}

std::string Win32Window::BrowseForFolder(const std::string& title,
                                         const std::string& initial_folder) {
    return win::BrowseForFolder(hwnd_, title, initial_folder);
}

// Lets every pending message run, then returns (no waiting for new ones).
void Win32Window::Yield() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));  // for the main loop
            return;
        }
        if (hwnd_ && ::IsDialogMessageW(hwnd_, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

void Win32Window::Quit() {
    quitting_ = true;
    if (hwnd_) ::DestroyWindow(hwnd_);
}

void Win32Window::OnCommand(HWND from, int code) {
    WindowEvents* events = Events();
    if (from == Handle(Ctl::rep_lebel_cb)) {
        const HWND combo = from;
        if (code == CBN_SELCHANGE) {
            combo_index_ = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
        } else if (code == CBN_EDITCHANGE) {
            // Typed text selects the entry it spells out, and otherwise none.
            const std::string typed = TextOf(combo);
            combo_index_ = -1;
            for (std::size_t i = 0; i < layout::kReportLevels.size(); ++i)
                if (typed == layout::kReportLevels[i]) combo_index_ = static_cast<int>(i);
        }
        return;
    }
    if (code != BN_CLICKED) return;
    for (std::size_t i = 0; i <= IndexOf(Ctl::kekka_list); ++i) {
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
                return reinterpret_cast<LRESULT>(field_brush_);
            }
            // Transparent labels: the window (and a frame's line) shows through.
            ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
            ::SetBkMode(dc, TRANSPARENT);
            return reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
        }
        case WM_ACTIVATE:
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
            if (!events || events->OnCloseRequest()) Quit();
            return 0;
        }
        case WM_QUERYENDSESSION: {
            WindowEvents* events = Events();
            return (!events || events->OnCloseRequest()) ? TRUE : FALSE;
        }
        case WM_ENDSESSION:
            if (wp) Quit();
            return 0;
        case WM_DPICHANGED: {
            dpi_ = HIWORD(wp);
            CreateFonts();
            ApplyLayout();
            const RECT* suggested = reinterpret_cast<const RECT*>(lp);
            ::SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_DESTROY:
            SetEvents(nullptr);  // no event of the window runs any more
            if (quitting_) ::PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace mervola
