#include "run/RunExtraction.h"

#include <cstdio>

#include "run/Report.h"
#include "run/SizeCheck.h"
#include "text/TextUtil.h"
#include "form/f_main.h"
#include "mail/ScanMailFile.h"
#include "platform/Failure.h"
#include "platform/Folder.h"
#include "platform/System.h"
#include "settings/SettingsFile.h"

namespace mervola {

namespace {

const std::string kIdleCaption = "抽出開始";
const std::string kRunningCaption = "中止";
const std::string kDone = "完了";

std::string ChosenExtension(const Window& ui) {
    if (ui.Selected(Ctl::eml_o)) return "eml";
    if (ui.Selected(Ctl::txt_o)) return "txt";
    if (ui.Selected(Ctl::alm_o)) return "alm";
    return "";
}

std::string ChosenNamingRule(const Window& ui) { return ui.Selected(Ctl::mt_o) ? "MT" : "TM"; }

bool EndsWithExtension(const std::string& name, const std::string& dotted_ext) {
    return name.size() >= dotted_ext.size() &&
           AsciiLower(name.substr(name.size() - dotted_ext.size())) == dotted_ext;
}

std::int64_t CountTargetMails(const std::string& folder, const std::string& ext) {
    std::int64_t count = 0;
    for (const std::string& name : folder::ListFiles(folder, "*.*"))
        if (EndsWithExtension(name, "." + ext)) ++count;
    return count;
}

std::string LogFileName(const sys::LocalTime& t) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return std::string("抽出結果") + stamp + ".log";
}

void ShowFailure(FMain& f, const std::string& what, const std::string& path, int number) {
    f.ui.MessageBox(what + "\r" + path + "\r" + sys::ErrorText(number), Buttons::Ok, Icon::None,
                    kAppTitle);
}

// Makes the output folder ready; false (after a box) when the run must not start.
bool PrepareOutputFolder(FMain& f) {
    const std::string& out = f.st.out_folder;
    if (folder::IsFolder(out)) {
        return f.ui.MessageBox("すでに同名の出力フォルダがあります。\rフォルダ内のファイルは上書されます。",
                               Buttons::YesNo, Icon::None, kAppTitle) == Answer::Yes;
    }
    // A plain file of that name makes the creation fail with the OS's own reason.
    try {
        folder::CreateFolder(out);
    } catch (const Failure& e) {
        ShowFailure(f, "出力フォルダを作成できません。", out, e.Number());
        return false;
    }
    return true;
}

bool OpenLog(FMain& f, const std::string& mail_folder) {
    f.log_path = sys::Join(mail_folder, LogFileName(sys::Now()));
    f.log_failure = 0;
    try {
        f.log.Create(f.log_path);
    } catch (const Failure& e) {
        ShowFailure(f, "ログファイルを作成できません。", f.log_path, e.Number());
        return false;
    }
    return true;
}

// A failed log write ends the run as an abort does, after saying so.
bool EndIfLogFailed(FMain& f) {
    if (f.log_failure == 0) return false;
    ShowFailure(f, "ログファイルに書き込めません。", f.log_path, f.log_failure);
    AbortRun(f);
    f.ui.SetEnabled(Ctl::start_b, true);
    f.last_run = RunOutcome::Failed;
    return true;
}

// The extension test of a file taken up: the text after the first "." from
// the second character on. Sets mail_base.
bool IsMailFile(const std::string& name, const std::string& ext, std::string& mail_base) {
    // UTF-8: a "." is never inside a multi-byte character, so byte 1 on is
    // the second character on.
    const std::size_t dot = name.find('.', 1);
    if (dot == std::string::npos || AsciiLower(name.substr(dot + 1)) != ext) return false;
    mail_base = name.substr(0, dot);
    return true;
}

void CloseLog(FMain& f) {
    try {
        f.log.Close();
    } catch (const Failure& e) {
        if (f.log_failure == 0) f.log_failure = e.Number();
    }
}

}  // namespace

void LockSettings(FMain& f) {
    for (Ctl c : {Ctl::end_b, Ctl::in_fld_b, Ctl::atr_fr, Ctl::sikii_fr, Ctl::rep_lebel_cb,
                  Ctl::mttm_fr})
        f.ui.SetEnabled(c, false);
}

void UnlockSettings(FMain& f) {
    for (Ctl c : {Ctl::end_b, Ctl::in_fld_b, Ctl::atr_fr, Ctl::sikii_fr, Ctl::rep_lebel_cb,
                  Ctl::mttm_fr})
        f.ui.SetEnabled(c, true);
}

void StartButtonClick(FMain& f) {
    if (f.ui.Caption(Ctl::start_b) == kRunningCaption) {
        f.st.abort_requested = true;
        return;
    }
    RunExtraction(f);
}

void RunExtraction(FMain& f) {
    RunState& st = f.st;
    Window& ui = f.ui;
    f.last_run = RunOutcome::NotStarted;

    st.abort_requested = false;
    const std::string rule = ChosenNamingRule(ui);
    const std::string ext = ChosenExtension(ui);
    const std::string mail_folder = ui.Caption(Ctl::in_fld_n);

    if (mail_folder.empty()) {
        ui.MessageBox("メールフォルダを指定してください", Buttons::Ok, Icon::None, kAppTitle);
        return;
    }
    st.target_count = CountTargetMails(mail_folder, ext);
    if (st.target_count == 0) {
        ui.MessageBox("フォルダに対象のメールがありません。", Buttons::Ok, Icon::None, kAppTitle);
        return;
    }
    ui.SetProgressMax(static_cast<float>(st.target_count));
    ui.SetProgressMin(0);
    st.mail_count = 0;
    st.extract_count = 0;
    st.created_names.clear();
    st.out_folder = sys::Join(mail_folder, "out" + ext + rule);
    if (!PrepareOutputFolder(f)) return;
    // The log is created before the window changes, so that a log that cannot
    // be created leaves the window idle.
    if (!OpenLog(f, mail_folder)) return;

    ui.ListClear();
    ui.SetCaption(Ctl::start_b, kRunningCaption);
    LockSettings(f);
    WriteLog(f, "メールフォルダ(" + mail_folder + ")->出力フォルダ(" + st.out_folder + ")");
    WriteLog(f, "＜抽出開始＞");

    std::vector<std::string> files;
    try {
        files = folder::EnumerateFiles(mail_folder);
    } catch (const Failure& e) {
        ShowFailure(f, "メールフォルダを読み込めません。", mail_folder, e.Number());
        AbortRun(f);
        f.last_run = RunOutcome::Failed;
        return;
    }
    for (const std::string& name : files) {
        if (st.abort_requested) {
            if (ui.MessageBox("処理を中断しますか", Buttons::YesNo, Icon::None, kAppTitle) ==
                Answer::Yes) {
                AbortRun(f);
                f.last_run = RunOutcome::Aborted;
                return;
            }
            st.abort_requested = false;
        }
        if (IsMailFile(name, ext, st.mail_base)) {
            ++st.mail_count;
            st.report_msg = name;
            ScanMailFile(f, sys::Join(mail_folder, name));
            if (EndIfLogFailed(f)) return;
        }
        ui.Yield();
    }

    ui.SetEnabled(Ctl::start_b, false);
    WriteLog(f, "＜抽出終了＞");
    ui.SetCaption(Ctl::status_l, kDone);
    st.report_msg = "対象ファイル" + std::to_string(st.mail_count) + "個から" +
                    std::to_string(st.extract_count) + "個のファイルを抽出しました";
    Report(f, st.report_msg, code::kRun);
    if (!ui.Selected(Ctl::s0_o)) RunSizeCheck(f, ext);
    if (EndIfLogFailed(f)) return;

    ui.SetEnabled(Ctl::start_b, true);
    ui.SetCaption(Ctl::start_b, kIdleCaption);
    ui.SetCaption(Ctl::status_l, kDone);
    CloseLog(f);
    if (EndIfLogFailed(f)) return;
    if (f.uses_settings_file) SaveSettings(f);
    UnlockSettings(f);
    f.last_run = RunOutcome::Completed;
    ui.MessageBox("完了しました。", Buttons::Ok, Icon::Information, kCompletionTitle);
}

void AbortRun(FMain& f) {
    WriteLog(f, "＜中断＞");
    f.ui.SetCaption(Ctl::status_l, "中断");
    f.st.report_msg = "処理を中断しました";
    Report(f, f.st.report_msg, code::kRun);
    CloseLog(f);
    UnlockSettings(f);
    f.ui.SetCaption(Ctl::start_b, kIdleCaption);
}

}  // namespace mervola
