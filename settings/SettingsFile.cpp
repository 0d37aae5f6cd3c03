/*
 * Writes the window's settings as "key=value" lines and reads them back. Reading goes from bounded
 * bytes through decoding and SettingsFields to a search for the section line, after which known
 * keys fill the optionals of ReadSettings. The writer and the parser share the key constants, so
 * both sides agree on the spelling. A Failure while writing reaches the caller, while one while
 * reading gives an invalid, empty result.
 */
#include "settings/SettingsFile.h"

#include <charconv>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/Codepage.h"
#include "platform/Failure.h"
#include "platform/RawFile.h"
#include "platform/System.h"
#include "platform/TextWriter.h"
#include "settings/SettingsFields.h"

namespace mervola {

namespace {

// Keys are compared byte for byte with the "=" included, so a changed spelling would leave the
// values in existing files unread.
const std::string kSection = "[MervolaedFileIni]";
const std::string kFolderKey = "MailPathName=";
const std::string kExtensionKey = "MailFileAttrebute=";
const std::string kRuleKey = "FileNamingRule=";
const std::string kRateKey = "CompRate=";
const std::string kLevelKey = "ReportLebel=";
const std::string kExtendedKey = "ExtendedMode=";

// The file's bytes, at most one past kMaxSettingsBytes.
std::string ReadBounded(const std::string& path) {
    InputFile in;
    in.Open(path);
    std::string bytes;
    char buffer[4096];
    // The size may pass the limit by the last chunk. That is how ParseSettings can tell a file
    // that is too long from one of exactly the limit, which is still accepted.
    while (bytes.size() <= kMaxSettingsBytes) {
        const std::size_t n = in.Read(buffer, sizeof buffer);
        if (n == 0) break;
        bytes.append(buffer, n);
    }
    return bytes;
}

// A whole number from -1 to 2, blanks around it allowed; nothing otherwise.
std::optional<int> ReportLevelOf(std::string_view value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    // std::from_chars takes a minus sign but no plus sign, so "+1" has to lose its sign first.
    if (value.size() > 1 && value.front() == '+') value.remove_prefix(1);
    int level = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), level);
    // The whole value must be used up: "1x" stops at the x and gives nothing.
    if (value.empty() || ec != std::errc{} || end != value.data() + value.size()) return {};
    if (level < -1 || level > 2) return {};
    return level;
}

}  // namespace

void WriteSettingsFile(const std::string& path, const StoredSettings& s) {
    TextWriter out;
    try {
        // On Linux the folder under ~/.config is made at the first save.
        std::error_code ignored;
        // An error here is dropped because the folder may be usable all the same; Create then
        // decides.
        std::filesystem::create_directories(sys::ToFsPath(path).parent_path(), ignored);
        out.Create(path);
        out.WriteLine(kSection);
        out.WriteLine(kFolderKey + s.folder);
        out.WriteLine(kExtensionKey + s.extension);
        out.WriteLine(kRuleKey + (s.rule_mt ? "0" : "1"));
        out.WriteLine(kRateKey + s.rate);
        out.WriteLine(kLevelKey + std::to_string(s.report_level));
        if (s.extended) out.WriteLine(kExtendedKey + "1");
        out.Close();
    } catch (const Failure&) {
        out.CloseQuietly();
        throw;
    }
}

ReadSettings ReadSettingsFile(const std::string& path) {
    ReadSettings read;
    std::string bytes;
    try {
        bytes = ReadBounded(path);
    } catch (const Failure&) {
        return read;  // also the first start, before any run saved the file
    }
    return ParseSettings(bytes);
}

ReadSettings ParseSettings(std::string_view bytes) {
    ReadSettings read;
    // Checked before decoding, so no field of such a file is looked at.
    if (bytes.size() > kMaxSettingsBytes || bytes.find('\0') != std::string_view::npos) return read;
    const std::vector<std::string> fields = SettingsFields(local_text::Decode(bytes));

    auto field = fields.begin();
    while (field != fields.end() && *field != kSection) ++field;
    if (field == fields.end()) return read;

    for (++field; field != fields.end(); ++field) {
        const std::size_t eq = field->find('=');
        if (eq == std::string::npos) continue;
        // The cut is at the first "=", so a folder "C:\a=b" stays whole. Blanks after the "=" stay
        // in the value, and a repeated key overwrites the earlier value.
        const std::string key = field->substr(0, eq + 1);
        std::string value = field->substr(eq + 1);
        if (key == kFolderKey) {
            read.folder = std::move(value);
        } else if (key == kExtensionKey) {
            read.extension = std::move(value);
        } else if (key == kRuleKey) {
            read.rule = std::move(value);
        } else if (key == kRateKey) {
            read.rate = std::move(value);
        } else if (key == kExtendedKey) {
            read.extended = std::move(value);
        } else if (key == kLevelKey) {
            const std::optional<int> level = ReportLevelOf(value);
            // Leaves valid false but keeps what was read before: a folder line above a bad level
            // still counts, one below it does not.
            if (!level) return read;
            read.report_level = level;
        }
    }
    // Missing keys do not matter here: the section line alone makes a valid result with empty
    // optionals.
    read.valid = true;
    return read;
}

}  // namespace mervola
