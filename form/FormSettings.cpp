#include "form/FormSettings.h"

#include <optional>

#include "form/f_main.h"
#include "form/m_fld_diag.h"
#include "platform/Codepage.h"
#include "platform/Failure.h"
#include "settings/SettingsFile.h"

namespace mervola {

namespace {

struct Choice {
    Ctl option;
    const char* value;
};
constexpr Choice kExtensions[] = {{Ctl::eml_o, "eml"}, {Ctl::txt_o, "txt"}, {Ctl::alm_o, "alm"}};
constexpr Choice kRates[] = {
    {Ctl::s0_o, "0"}, {Ctl::s50_o, "50"}, {Ctl::s60_o, "60"}, {Ctl::s70_o, "70"}};

template <std::size_t N>
std::string SelectedValue(const Window& ui, const Choice (&choices)[N]) {
    for (const Choice& c : choices)
        if (ui.Selected(c.option)) return c.value;
    return "";
}

template <std::size_t N>
void SelectValue(Window& ui, const Choice (&choices)[N], const std::optional<std::string>& value) {
    if (!value) return;
    for (const Choice& c : choices)
        if (*value == c.value) ui.Select(c.option);
}

}  // namespace

std::string SettingsFilePath() { return AppDir() + "Mervola64.ini"; }

void SaveSettings(FMain& f) { SaveSettingsTo(f, SettingsFilePath()); }

void LoadSettings(FMain& f) { LoadSettingsFrom(f, SettingsFilePath()); }

void SaveSettingsTo(FMain& f, const std::string& path) {
    const Window& ui = f.ui;
    StoredSettings s;
    s.folder = ui.Caption(Ctl::in_fld_n);
    s.extension = SelectedValue(ui, kExtensions);
    s.rule_mt = ui.Selected(Ctl::mt_o);
    s.rate = SelectedValue(ui, kRates);
    s.report_level = ui.ComboIndex();
    s.extended = ui.Checked(Ctl::ext_chk);
    // The file is in the platform's text encoding (CP932 on Windows): a folder
    // it cannot hold (Müller) is not saved in a broken form; the one saved
    // before stays, and a box says why. The run itself worked with the folder.
    const bool folder_fits = local_text::Decode(local_text::Encode(s.folder)) == s.folder;
    if (!folder_fits) s.folder = ReadSettingsFile(path).folder.value_or("");
    try {
        WriteSettingsFile(path, s);
    } catch (const Failure&) {
        f.ui.MessageBox("設定ファイルを保存できません。\r" + path, Buttons::Ok, Icon::None,
                        kAppTitle);
        return;
    }
    if (!folder_fits)
        f.ui.MessageBox("メールフォルダの名前に設定ファイルに書けない文字があるため、\r"
                        "メールフォルダは保存しませんでした。\r" + ui.Caption(Ctl::in_fld_n),
                        Buttons::Ok, Icon::None, kAppTitle);
}

void LoadSettingsFrom(FMain& f, const std::string& path) {
    Window& ui = f.ui;
    const ReadSettings read = ReadSettingsFile(path);
    // The folder and the report level hold even when the file turns out invalid later.
    if (read.folder) ui.SetCaption(Ctl::in_fld_n, *read.folder);
    if (read.report_level) ui.SetComboIndex(*read.report_level);
    if (!read.valid) {
        ui.MessageBox("ＩＮＩファイルが不正です。初期値を設定します。", Buttons::Ok, Icon::None,
                      kAppTitle);
        return;
    }
    SelectValue(ui, kExtensions, read.extension);
    ui.Select(read.rule == "0" ? Ctl::mt_o : Ctl::tm_o);
    SelectValue(ui, kRates, read.rate);
    ui.SetChecked(Ctl::ext_chk, read.extended == "1");
}

}  // namespace mervola
