// The command line's side of a run: the result list goes to standard output, boxes
// to standard error, progress to one rewritten line on a terminal. Yes/No
// boxes are answered Yes with --yes and No without; a stop signal (Ctrl+C)
// asks the run to stop where it next looks (between files, within a long
// mail), and its question is answered Yes.
#pragma once

#include <cstdint>
#include <string>

#include "run/RunHost.h"

namespace mervola {

class ConsoleHost final : public RunHost {
public:
    explicit ConsoleHost(bool assume_yes);
    ~ConsoleHost();

    // Stop signals from now on request a stop.
    void CatchStopSignals();
    // Whether a line could not be written to standard output.
    bool OutputFailed() const { return output_failed_; }
    // Whether a question was answered No for want of --yes.
    bool Declined() const { return declined_; }

    Answer Ask(const std::string& text, Buttons buttons, Icon icon,
               const std::string& title) override;
    void AddListLine(const std::string& line) override;
    void SetStatus(const std::string& text, bool repaint) override;
    void SetProgressRange(std::int64_t max) override { progress_max_ = max; }
    void ShowProgress(std::int64_t value) override;
    void Yield() override;
    // A signal is seen while a long mail is read and in the size check too.
    void KeepAlive() override { Yield(); }
    // A stop signal is not taken back: every later call says stop too.
    bool TakeStopRequest() override { return stop_; }

private:
    void ShowProgressLine();
    void EndProgressLine();

    bool assume_yes_;
    bool terminal_;
    bool progress_shown_ = false;
    bool output_failed_ = false;
    bool declined_ = false;
    bool stop_ = false;  // a stop signal, taken at the yield as a click would be
    std::string status_;
    std::int64_t progress_ = 0;
    std::int64_t progress_max_ = 0;
};

}  // namespace mervola
