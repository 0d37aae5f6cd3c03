/*
 * Sets up a form over a temporary mail folder and reads back what a run logged there. Mails are
 * added before the run starts; afterwards LogPath finds the log by its name, LogLines decodes and
 * splits it, and MailLines keeps the part between the markers. No result is kept, so a later call
 * looks at the folder again.
 */
#include "tests/support/MailRun.h"

#include <stdexcept>

#include "platform/Codepage.h"

namespace mervola::test {

MailRun::MailRun() {
    form.uses_settings_file = false;
    // One mail after another: the scripted clicks count the yields, which the
    // parallel run adds while it waits (tests/parallel_run_test.cpp covers it).
    form.jobs = 1;
    window.SetCaption(Ctl::in_fld_n, dir.Path());
    window.SetComboIndex(2);
    window.Select(Ctl::s0_o);
    // Comes last, so that a test finds no captions left from this setup.
    window.captions_set.clear();
}

void MailRun::AddMail(const std::string& name, const std::vector<std::string>& lines) const {
    dir.Write(name, CrLf(lines));
}

std::string MailRun::LogPath() const {
    std::string found;
    for (const std::string& n : dir.Names())
        if (n.rfind("抽出結果", 0) == 0 && n.size() > 4 && n.substr(n.size() - 4) == ".log") {
            if (!found.empty()) throw std::runtime_error("more than one log file");
            found = dir.Join(n);
        }
    return found;
}

std::vector<std::string> MailRun::LogLines() const {
    const std::string path = LogPath();
    if (path.empty()) return {};
    // The folder's path and one separator are cut off, as Read is given names relative to the
    // folder.
    const std::string name = path.substr(dir.Path().size() + 1);
    const std::string text = local_text::Decode(dir.Read(name));
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            // A log ending in CR LF leaves start at text.size(); anything after the last CR LF is
            // an unfinished line. An empty log gives no lines.
            if (start != text.size()) throw std::runtime_error("log line without CR LF");
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
}

std::vector<std::string> MailRun::MailLines() const {
    const std::vector<std::string> all = LogLines();
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& l : all) {
        if (l == "＜抽出開始＞") {
            in = true;
        } else if (l == "＜抽出終了＞" || l == "＜中断＞") {
            // The first end marker ends the search; without a start marker the result stays empty.
            break;
        } else if (in) {
            out.push_back(l);
        }
    }
    return out;
}

std::string MailRun::OutFolder(const std::string& ext, const std::string& rule) const {
    return dir.Join("out" + ext + rule);
}

}  // namespace mervola::test
