#include "form/f_main.h"

#include "form/FormLayout.h"
#include "form/FormSettings.h"
#include "form/m_fld_diag.h"
#include "platform/System.h"

namespace mervola {

namespace {
const std::string kVirusWarning =
    "ウイルスが抽出される場合がありますので、\rワクチンが設定された環境で行ってください。";
const std::string kIdleCaption = "抽出開始";
const std::string kRunningCaption = "中止";

std::string ChosenExtension(const Window& ui) {
    if (ui.Selected(Ctl::eml_o)) return "eml";
    if (ui.Selected(Ctl::txt_o)) return "txt";
    if (ui.Selected(Ctl::alm_o)) return "alm";
    return "";
}

int ChosenThreshold(const Window& ui) {
    if (ui.Selected(Ctl::s50_o)) return 50;
    if (ui.Selected(Ctl::s60_o)) return 60;
    if (ui.Selected(Ctl::s70_o)) return 70;
    return 0;
}

constexpr Ctl kSettingsControls[] = {Ctl::end_b,        Ctl::in_fld_b, Ctl::atr_fr, Ctl::sikii_fr,
                                     Ctl::rep_lebel_cb, Ctl::mttm_fr,  Ctl::ext_chk};

}  // namespace

FMain::FMain(Window& window)
    : ui(window),
      jobs(DefaultJobs()),
      open_folder(sys::OpenFolder),
      open_file(sys::OpenFile),
      show_file(sys::ShowInFileManager) {
    ui.SetEvents(this);
}

void FMain::Load() {
    ui.SetComboIndex(layout::kInitialReportLevel);
    AppDir();
    if (uses_settings_file) LoadSettings(*this);
}

RunOptions FMain::ReadOptions() const {
    RunOptions o;
    o.mail_folder = ui.Caption(Ctl::in_fld_n);
    o.extension = ChosenExtension(ui);
    o.rule_mt = ui.Selected(Ctl::mt_o);
    o.report_level = ui.ComboIndex();
    o.check_percent = ChosenThreshold(ui);
    o.extended = ui.Checked(Ctl::ext_chk);
    o.jobs = jobs;
    return o;
}

void FMain::OnActivate() {
    // Windows raises the activation once per start for this window; toolkits
    // that raise it on every focus change are held to that by the flag.
    if (warned_) return;
    warned_ = true;
    ui.MessageBox(kVirusWarning, Buttons::Ok, Icon::None, kAppTitle);
}

// During a run the window stays; the close asks the run to stop, as 中止 does
// (not while 中止 cannot be pressed).
bool FMain::OnCloseRequest() {
    if (ui.Caption(Ctl::start_b) != kRunningCaption) return true;
    if (ui.Enabled(Ctl::start_b)) abort_requested_ = true;
    return false;
}

void FMain::OnStartClick() {
    if (ui.Caption(Ctl::start_b) == kRunningCaption) {
        abort_requested_ = true;
        return;
    }
    last_run = RunExtraction(ReadOptions(), *this, *this);
}

void FMain::OnEndClick() { ui.Quit(); }

void FMain::OnFolderButtonClick() { ChooseMailFolder(*this); }

// What the desktop cannot open is said with its path, which the box lets copy.
void FMain::OnOpenOutputFolder() {
    if (!open_folder(output_folder_))
        ui.MessageBox("出力フォルダを開けません。\r" + output_folder_, Buttons::Ok, Icon::None, kAppTitle);
}

void FMain::OnOpenLog() {
    if (!open_file(log_file_))
        ui.MessageBox("ログを開けません。\r" + log_file_, Buttons::Ok, Icon::None, kAppTitle);
}

void FMain::OnShowFile(const std::string& path) {
    if (!show_file(path))
        ui.MessageBox("ファイルの場所を開けません。\r" + path, Buttons::Ok, Icon::None, kAppTitle);
}

Answer FMain::Ask(const std::string& text, Buttons buttons, Icon icon, const std::string& title) {
    return ui.MessageBox(text, buttons, icon, title);
}

void FMain::AddListLine(const std::string& line) { ui.ListAdd(line); }

void FMain::AddListLineForFile(const std::string& line, const std::string& path) {
    ui.ListAddFile(line, path);
}

void FMain::SetStatus(const std::string& text, bool repaint) {
    ui.SetCaption(Ctl::status_l, text);
    if (repaint) ui.Repaint(Ctl::status_l);
}

void FMain::SetProgressRange(std::int64_t max) {
    ui.SetProgressMax(static_cast<float>(max));
    ui.SetProgressMin(0);
}

void FMain::ShowProgress(std::int64_t value) {
    ui.SetProgressValue(static_cast<float>(value));
    ui.Repaint(Ctl::ProgressBar1);
}

void FMain::Yield() { ui.Yield(); }

bool FMain::TakeStopRequest() {
    const bool requested = abort_requested_;
    abort_requested_ = false;
    return requested;
}

void FMain::KeepAlive() {
    // While the run waits (the size check, workers still reading), the window
    // is painted and its clicks recorded as often as its display is painted.
    if (keep_alive_.Ask()) ui.Yield();
}

void FMain::RunStarted(const std::string& output_folder, const std::string& log_file) {
    output_folder_ = output_folder;
    log_file_ = log_file;
    abort_requested_ = false;  // a click during the last run's last file is not this run's
    ui.ListClear();
    ui.SetCaption(Ctl::start_b, kRunningCaption);
    mervola::LockSettings(*this);
}

void FMain::StopClosed() { ui.SetEnabled(Ctl::start_b, false); }

void FMain::RunEnded() {
    ui.SetEnabled(Ctl::start_b, true);
    ui.SetCaption(Ctl::start_b, kIdleCaption);
}

void FMain::KeepSettings() {
    if (uses_settings_file) SaveSettings(*this);
}

void FMain::UnlockSettings() { mervola::UnlockSettings(*this); }

void LockSettings(FMain& f) {
    for (Ctl c : kSettingsControls) f.ui.SetEnabled(c, false);
}

void UnlockSettings(FMain& f) {
    for (Ctl c : kSettingsControls) f.ui.SetEnabled(c, true);
}

}  // namespace mervola
