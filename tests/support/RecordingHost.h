// A run's host for tests of the engine without a window: every list line,
// status, box and progress value recorded; Yes/No boxes answered from a script.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "run/RunHost.h"

namespace mervola::test {

class RecordingHost : public RunHost {
public:
    std::deque<Answer> answers;          // for Yes/No boxes, in order; none left: No
    std::vector<std::string> list;       // kekka_list
    std::vector<std::string> list_files; // the file each line names, "" for none
    std::vector<std::string> boxes;      // every box's text
    std::vector<std::string> statuses;   // status_l at every repaint
    std::int64_t progress = 0;
    std::int64_t progress_max = 0;
    // Stop requested once this many files were yielded (0: never).
    int stop_after_yields = 0;
    int yields = 0;

    Answer Ask(const std::string& text, Buttons buttons, Icon, const std::string&) override {
        boxes.push_back(text);
        if (buttons == Buttons::Ok) return Answer::Ok;
        if (answers.empty()) return Answer::No;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    void AddListLine(const std::string& line) override { AddListLineForFile(line, ""); }
    void AddListLineForFile(const std::string& line, const std::string& path) override {
        list.push_back(line);
        list_files.push_back(path);
    }
    void SetStatus(const std::string& text, bool repaint) override {
        if (repaint) statuses.push_back(text);
    }
    void SetProgressRange(std::int64_t max) override { progress_max = max; }
    void ShowProgress(std::int64_t value) override { progress = value; }
    void Yield() override {
        ++yields;
        if (stop_after_yields != 0 && yields == stop_after_yields) stop_ = true;
    }
    bool TakeStopRequest() override {
        const bool requested = stop_;
        stop_ = false;
        return requested;
    }

private:
    bool stop_ = false;
};

}  // namespace mervola::test
