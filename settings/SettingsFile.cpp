#include "settings/SettingsFile.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "form/f_main.h"
#include "form/m_fld_diag.h"
#include "platform/Codepage.h"
#include "platform/Failure.h"
#include "platform/RawFile.h"
#include "platform/System.h"
#include "platform/TextWriter.h"
#include "settings/SettingsFields.h"

namespace mervola {

namespace {

const std::string kSection = "[MervolaedFileIni]";
const std::string kFolderKey = "MailPathName=";
const std::string kExtensionKey = "MailFileAttrebute=";
const std::string kRuleKey = "FileNamingRule=";
const std::string kRateKey = "CompRate=";
const std::string kLevelKey = "ReportLebel=";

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

void ShowInvalid(FMain& f) {
    f.ui.MessageBox("ＩＮＩファイルが不正です。初期値を設定します。", Buttons::Ok, Icon::None,
                    kAppTitle);
}

std::string ReadWhole(const std::string& path) {
    InputFile in;
    in.Open(path);
    std::string bytes;
    char buffer[4096];
    while (const std::size_t n = in.Read(buffer, sizeof buffer)) bytes.append(buffer, n);
    return bytes;
}

// A whole number from -1 to 2, blanks around it allowed; nothing otherwise.
std::optional<int> ReportLevelOf(std::string_view value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    if (value.size() > 1 && value.front() == '+') value.remove_prefix(1);
    int level = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), level);
    if (value.empty() || ec != std::errc{} || end != value.data() + value.size()) return {};
    if (level < -1 || level > 2) return {};
    return level;
}

}  // namespace

std::string SettingsFilePath() { return AppDir() + "Mervola64.ini"; }

void SaveSettings(FMain& f) { SaveSettingsTo(f, SettingsFilePath()); }

void LoadSettings(FMain& f) { LoadSettingsFrom(f, SettingsFilePath()); }

void SaveSettingsTo(FMain& f, const std::string& path) {
    const Window& ui = f.ui;
    TextWriter out;
    try {
        // On Linux the folder under ~/.config is made at the first save.
        std::error_code ignored;
        std::filesystem::create_directories(sys::ToFsPath(path).parent_path(), ignored);
        out.Create(path);
        out.WriteLine(kSection);
        out.WriteLine(kFolderKey + ui.Caption(Ctl::in_fld_n));
        out.WriteLine(kExtensionKey + SelectedValue(ui, kExtensions));
        out.WriteLine(kRuleKey + (ui.Selected(Ctl::mt_o) ? "0" : "1"));
        out.WriteLine(kRateKey + SelectedValue(ui, kRates));
        out.WriteLine(kLevelKey + std::to_string(ui.ComboIndex()));
        out.Close();
    } catch (const Failure&) {
        out.CloseQuietly();
        f.ui.MessageBox("設定ファイルを保存できません。\r" + path, Buttons::Ok, Icon::None,
                        kAppTitle);
    }
}

void LoadSettingsFrom(FMain& f, const std::string& path) {
    Window& ui = f.ui;
    std::string bytes;
    try {
        bytes = ReadWhole(path);
    } catch (const Failure&) {
        ShowInvalid(f);  // also the first start, before any run saved the file
        return;
    }
    const std::vector<std::string> fields = SettingsFields(local_text::Decode(bytes));

    auto field = fields.begin();
    while (field != fields.end() && *field != kSection) ++field;
    if (field == fields.end()) {
        ShowInvalid(f);
        return;
    }

    // The options are applied only once the whole file has been read; the
    // folder and the report level at once, so they survive a later failure.
    std::optional<std::string> extension, rule, rate;
    for (++field; field != fields.end(); ++field) {
        const std::size_t eq = field->find('=');
        if (eq == std::string::npos) continue;
        const std::string key = field->substr(0, eq + 1);
        std::string value = field->substr(eq + 1);
        if (key == kFolderKey) {
            ui.SetCaption(Ctl::in_fld_n, value);
        } else if (key == kExtensionKey) {
            extension = std::move(value);
        } else if (key == kRuleKey) {
            rule = std::move(value);
        } else if (key == kRateKey) {
            rate = std::move(value);
        } else if (key == kLevelKey) {
            const std::optional<int> level = ReportLevelOf(value);
            if (!level) {
                ShowInvalid(f);
                return;
            }
            ui.SetComboIndex(*level);
        }
    }

    SelectValue(ui, kExtensions, extension);
    ui.Select(rule == "0" ? Ctl::mt_o : Ctl::tm_o);
    SelectValue(ui, kRates, rate);
}

}  // namespace mervola
