// f_main as a Win32 window: the controls of the form's layout as native
// controls, positioned from twips with the screen's logical DPI. Events go to
// the WindowEvents of the engine (FMain); this class holds no logic of its own.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "form/RunDisplay.h"
#include "form/Window.h"
#include "platform/win32/WinApi.h"

#include <commctrl.h>

namespace mervola {

class Win32Window : public Window, private RunDisplay::Painter {
public:
    // Creates the window and its controls, hidden.
    Win32Window();
    ~Win32Window() override;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    void Show(int show_command);
    // The program's message loop, until Quit. Returns the exit code.
    int Run();

    std::string Caption(Ctl c) const override;
    void SetCaption(Ctl c, const std::string& text) override;
    bool Enabled(Ctl c) const override;
    void SetEnabled(Ctl c, bool on) override;
    void Repaint(Ctl c) override;
    bool Selected(Ctl option) const override;
    void Select(Ctl option) override;
    int ComboIndex() const override { return combo_index_; }
    void SetComboIndex(int index) override;
    bool Checked(Ctl box) const override;
    void SetChecked(Ctl box, bool on) override;
    void ListClear() override;
    void ListAdd(const std::string& item) override;
    void ListAddFile(const std::string& item, const std::string& file_path) override;
    void SetProgressMax(float max) override;
    void SetProgressMin(float min) override;
    void SetProgressValue(float value) override;
    Answer MessageBox(const std::string& text, Buttons buttons, Icon icon,
                      const std::string& title) override;
    std::string BrowseForFolder(const std::string& title,
                                const std::string& initial_folder) override;
    void Yield() override;
    void Quit() override;

    HWND Handle() const { return hwnd_; }
    HWND Handle(Ctl c) const { return controls_[static_cast<std::size_t>(c)]; }
    // Every control of the layout, by its index in layout::kControls.
    HWND HandleAt(std::size_t layout_index) const { return all_[layout_index]; }
    int Dpi() const { return dpi_; }
    // The tool tip window of the form's controls (in_fld_n, ext_chk).
    HWND ToolTips() const { return tips_; }

    // How the result list's menu is shown: the chosen command, 0 for none.
    UINT (*track_menu)(HMENU menu, POINT at, HWND owner);
    // Copies the selected lines of kekka_list to the clipboard, one a line.
    void CopySelectedLines();
    // A key the window handles before the dialog manager: Enter on a button,
    // Ctrl+C in the list. True when it was handled.
    bool PreTranslate(const MSG& msg);

private:
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
    void CreateControls();
    void ApplyLayout();
    void CreateFonts();
    void OnCommand(HWND from, int code);
    // RunDisplay::Painter
    void PaintStatus(const std::string& text) override;
    void PaintProgress(int step) override;
    void FinishPaint() override;
    void Arm(RunDisplay::Clock::duration wait) override;
    void Disarm() override;
    void DrawLabel(const DRAWITEMSTRUCT& item, bool centred);
    void DrawListLine(const DRAWITEMSTRUCT& item);
    void CreateToolTips();
    void OnDropFiles(WPARAM drop);
    void OnListDoubleClick();
    void OnContextMenu(HWND from, LPARAM at);
    void ShowListMenu(POINT at);
    LRESULT OnTipDraw(const NMTTCUSTOMDRAW& draw);
    bool IsTransparentLabel(HWND h) const;
    void EraseBehind(HWND h, bool now);

    HWND hwnd_ = nullptr;
    int dpi_ = 96;
    HFONT font_ = nullptr;
    HFONT small_bold_font_ = nullptr;
    HBRUSH field_brush_ = nullptr;
    std::vector<HWND> all_;
    std::vector<HWND> opaque_;  // labels drawn like fields
    std::array<HWND, static_cast<std::size_t>(Ctl::ext_chk) + 1> controls_{};
    HWND tips_ = nullptr;
    RunDisplay display_{*this};
    bool list_held_ = false;   // kekka_list's redraw off until the next paint
    int list_widest_ = 0;      // pixels, for the horizontal scroll bar
    std::vector<std::string> list_files_;  // by the item data of a line, 1-based
    int combo_index_ = -1;
    bool activated_ = false;
    bool quitting_ = false;
};

}  // namespace mervola
