/*
 * Records what is shown and answers from prepared values, leaving the control state itself to
 * MemoryWindow.
 */
#include "tests/support/ScriptedWindow.h"

#include <gtest/gtest.h>

namespace mervola::test {

void ScriptedWindow::SetCaption(Ctl c, const std::string& text) {
    captions_set.emplace_back(c, text);
    MemoryWindow::SetCaption(c, text);
}

void ScriptedWindow::Repaint(Ctl c) {
    if (c == Ctl::status_l) status_history.push_back(Caption(Ctl::status_l));
}

Answer ScriptedWindow::MessageBox(const std::string& text, Buttons buttons, Icon icon,
                                  const std::string& title) {
    boxes.push_back({text, buttons, icon, title});
    if (buttons == Buttons::Ok) return Answer::Ok;
    if (answers.empty()) {
        // The failure is not fatal: the box still gets a No, so the code under test can run on to
        // its end.
        ADD_FAILURE() << "unexpected Yes/No box: " << text;
        return Answer::No;
    }
    const Answer a = answers.front();
    answers.pop_front();
    return a;
}

std::string ScriptedWindow::BrowseForFolder(const std::string&, const std::string& initial) {
    last_browse_initial = initial;
    return folder_choice;
}

void ScriptedWindow::Yield() {
    ++yields;
    // The counter has already been raised, so the first yield is 1. The click runs inside the
    // yield, and without an event receiver it is skipped.
    if (click_start_at_yield.count(yields) && Events()) Events()->OnStartClick();
}

}  // namespace mervola::test
