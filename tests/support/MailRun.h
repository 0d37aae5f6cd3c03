// One run of the engine over a real temporary mail folder, driven through the
// scripted window: write mails, press start_b, read the log back.
#pragma once

#include <string>
#include <vector>

#include "form/f_main.h"
#include "tests/support/ScriptedWindow.h"
#include "tests/support/TempDir.h"

namespace mervola::test {

class MailRun {
public:
    // Mail folder = a fresh temp folder; report level 2; no size check (s0_o)
    // unless a test selects a threshold; no settings file.
    MailRun();

    TempDir dir;
    ScriptedWindow window;
    FMain form{window};

    // Writes a mail file of CR LF lines.
    void AddMail(const std::string& name, const std::vector<std::string>& lines) const;

    // Clicks start_b.
    void Start() { form.OnStartClick(); }

    // The run's log file (the only 抽出結果*.log of the folder), "" when none.
    std::string LogPath() const;
    // Its lines, split at CR LF (the lines are UTF-8 on Linux, CP932 on Windows: decoded).
    std::vector<std::string> LogLines() const;
    // The log's lines between ＜抽出開始＞ and ＜抽出終了＞ (or ＜中断＞): the mail messages.
    std::vector<std::string> MailLines() const;

    std::string OutFolder(const std::string& ext = "eml", const std::string& rule = "MT") const;
};

}  // namespace mervola::test
