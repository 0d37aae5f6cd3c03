// The window as the engine sees it: the controls of f_main by name, modal
// message boxes, the folder picker and the yield. Every front end (Qt, Win32,
// console, the scripted test window) implements this; no toolkit type appears here.
#pragma once

#include <string>

#include "run/RunHost.h"

namespace mervola {

// The controls of f_main that the engine reads or changes.
enum class Ctl {
    in_fld_n, in_fld_b,
    atr_fr, eml_o, txt_o, alm_o,
    mttm_fr, mt_o, tm_o,
    rep_lebel_cb,
    sikii_fr, s0_o, s50_o, s60_o, s70_o,
    start_b, status_l, ProgressBar1, end_b,
    kekka_list,
    ext_chk,
};

// What the window tells the engine: the handlers of f_main (form/f_main).
class WindowEvents {
public:
    virtual void OnActivate() = 0;
    // Returns false to refuse the close request.
    virtual bool OnCloseRequest() = 0;
    virtual void OnStartClick() = 0;
    virtual void OnEndClick() = 0;
    virtual void OnFolderButtonClick() = 0;
    // The result list's entries 出力フォルダを開く and ログを開く; they can
    // be chosen once a run has made the folder and the log.
    virtual bool CanOpenResults() const { return false; }
    virtual void OnOpenOutputFolder() {}
    virtual void OnOpenLog() {}
    // A double click on a list line that names a file: the file shown in the
    // file manager.
    virtual void OnShowFile(const std::string& /*path*/) {}

protected:
    ~WindowEvents() = default;
};

class Window {
public:
    virtual ~Window() = default;

    void SetEvents(WindowEvents* events) { events_ = events; }
    WindowEvents* Events() const { return events_; }

    // Labels and buttons (texts are UTF-8).
    virtual std::string Caption(Ctl c) const = 0;
    virtual void SetCaption(Ctl c, const std::string& text) = 0;
    virtual bool Enabled(Ctl c) const = 0;
    virtual void SetEnabled(Ctl c, bool on) = 0;
    // Draws the control now, without waiting for the event loop.
    virtual void Repaint(Ctl c) = 0;

    // Option buttons: Select sets one and clears the others of its frame.
    virtual bool Selected(Ctl option) const = 0;
    virtual void Select(Ctl option) = 0;

    // rep_lebel_cb: the selected index, -1 when none is.
    virtual int ComboIndex() const = 0;
    virtual void SetComboIndex(int index) = 0;

    // Check boxes (ext_chk).
    virtual bool Checked(Ctl box) const = 0;
    virtual void SetChecked(Ctl box, bool on) = 0;

    // kekka_list. A window may paint what was appended a little later (a
    // few times a second), but always before a box and at the end of a run.
    virtual void ListClear() = 0;
    virtual void ListAdd(const std::string& item) = 0;
    // A line that names an extracted file: the window keeps the file's path
    // with the line (to show the file in the file manager).
    virtual void ListAddFile(const std::string& item, const std::string& file_path) {
        (void)file_path;
        ListAdd(item);
    }

    // ProgressBar1. A value above Max shows a full bar.
    virtual void SetProgressMax(float max) = 0;
    virtual void SetProgressMin(float min) = 0;
    virtual void SetProgressValue(float value) = 0;

    // A modal box; the first button is the default one. "\r" in text is a line break.
    virtual Answer MessageBox(const std::string& text, Buttons buttons, Icon icon,
                              const std::string& title) = 0;

    // The folder picker: the chosen folder, or "" when cancelled.
    virtual std::string BrowseForFolder(const std::string& title,
                                        const std::string& initial_folder) = 0;

    // Lets pending events (clicks, repaints, close requests) run, then returns.
    virtual void Yield() = 0;

    // Ends the program's event loop (end_b, an accepted close request).
    virtual void Quit() = 0;

private:
    WindowEvents* events_ = nullptr;
};

}  // namespace mervola
