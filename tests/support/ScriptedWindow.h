// The tests' window: boxes answered from a script given in advance, every box,
// list item and caption recorded, and clicks on start_b during chosen yields.
#pragma once

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "tests/support/MemoryWindow.h"

namespace mervola::test {

struct ShownBox {
    std::string text;
    Buttons buttons;
    Icon icon;
    std::string title;
};

class ScriptedWindow : public MemoryWindow {
public:
    // Answers for Yes/No boxes, in order; when none is left, a Yes/No box fails the test.
    std::deque<Answer> answers;
    // Yields (counted from 1) during which start_b is clicked.
    std::set<int> click_start_at_yield;
    // Answer to the folder picker.
    std::string folder_choice;

    std::vector<ShownBox> boxes;
    std::vector<std::string> status_history;  // status_l at every repaint
    std::vector<std::pair<Ctl, std::string>> captions_set;
    int yields = 0;
    std::string last_browse_initial;

    void SetCaption(Ctl c, const std::string& text) override;
    void Repaint(Ctl c) override;
    Answer MessageBox(const std::string& text, Buttons buttons, Icon icon,
                      const std::string& title) override;
    std::string BrowseForFolder(const std::string& title,
                                const std::string& initial_folder) override;
    void Yield() override;
};

}  // namespace mervola::test
