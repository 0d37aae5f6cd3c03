// The settings file Mervola64.ini: the values of the window's settings, one
// "key=value" line each under the section line, in the platform's text encoding.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mervola {

// What the file holds, as written.
struct StoredSettings {
    std::string folder;      // MailPathName
    std::string extension;   // MailFileAttrebute: eml, txt, alm, or ""
    bool rule_mt = true;     // FileNamingRule: 0 for MT, 1 for TM
    std::string rate;        // CompRate: 0, 50, 60, 70, or ""
    int report_level = 1;    // ReportLebel
    bool extended = false;   // ExtendedMode=1, written only when on
};

// Writes the six lines, and a seventh "ExtendedMode=1" in the extended mode
// (a file without it reads as off, so the strict mode's file stays as it
// always was); throws Failure. The missing folder is made first.
void WriteSettingsFile(const std::string& path, const StoredSettings& s);

// What a reader found. A folder and a report level count as they are met; a
// report level that is not a number from -1 to 2 makes the file invalid
// there, and nothing after it counts.
struct ReadSettings {
    bool valid = false;  // false: no file, no section, or a bad report level
    std::optional<std::string> folder;
    std::optional<int> report_level;
    std::optional<std::string> extension;
    std::optional<std::string> rule;
    std::optional<std::string> rate;
    std::optional<std::string> extended;
};

// The file is a few hundred bytes; past this (a folder path at its longest
// fits many times) it is read no further and is invalid.
inline constexpr std::size_t kMaxSettingsBytes = std::size_t{128} << 10;

// A file longer than kMaxSettingsBytes, or with a NUL in it, is invalid
// whatever it holds: nothing of it is taken.
ReadSettings ReadSettingsFile(const std::string& path);
// The same over the file's bytes, as read from it.
ReadSettings ParseSettings(std::string_view bytes);

}  // namespace mervola
