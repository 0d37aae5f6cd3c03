// The command line's window: kekka_list goes to standard output, boxes to
// standard error, progress to one rewritten line on a terminal. Yes/No boxes
// are answered Yes with --yes and No without; Ctrl+C is a click on start_b.
#pragma once

#include "platform/memory/MemoryWindow.h"

namespace mervola {

class ConsoleWindow : public MemoryWindow {
public:
    explicit ConsoleWindow(bool assume_yes);
    ~ConsoleWindow() override;

    // Ctrl+C from now on requests a stop.
    void CatchInterrupt();
    bool Interrupted() const { return stop_delivered_; }

    void ListAdd(const std::string& item) override;
    void Repaint(Ctl c) override;
    Answer MessageBox(const std::string& text, Buttons buttons, Icon icon,
                      const std::string& title) override;
    void Yield() override;

private:
    void EndProgressLine();

    bool assume_yes_;
    bool stop_delivered_ = false;
    bool progress_shown_ = false;
    bool terminal_;
};

}  // namespace mervola
