#include "form/f_main.h"

#include "form/FormLayout.h"
#include "run/RunExtraction.h"
#include "form/m_fld_diag.h"
#include "mail/B64Table.h"
#include "settings/SettingsFile.h"

namespace mervola {

namespace {
const std::string kVirusWarning =
    "ウイルスが抽出される場合がありますので、\rワクチンが設定された環境で行ってください。";
const std::string kRunningCaption = "中止";
}  // namespace

FMain::FMain(Window& window) : ui(window) { ui.SetEvents(this); }

void FMain::Load() {
    BuildB64Table(st.b64_table);
    ui.SetComboIndex(layout::kInitialReportLevel);
    AppDir();
    if (uses_settings_file) LoadSettings(*this);
}

void FMain::OnActivate() {
    // Windows raises the activation once per start for this window; toolkits
    // that raise it on every focus change are held to that by the flag.
    if (warned_) return;
    warned_ = true;
    ui.MessageBox(kVirusWarning, Buttons::Ok, Icon::None, kAppTitle);
}

bool FMain::OnCloseRequest() { return ui.Caption(Ctl::start_b) != kRunningCaption; }

void FMain::OnStartClick() { StartButtonClick(*this); }

void FMain::OnEndClick() { ui.Quit(); }

void FMain::OnFolderButtonClick() { ChooseMailFolder(*this); }

}  // namespace mervola
