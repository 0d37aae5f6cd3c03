// The settings file's reader. The first byte chooses: the reader over the
// bytes as a file holds them, or a folder written by WriteSettingsFile and
// read back from a real file.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "fuzz/FuzzCheck.h"
#include "settings/SettingsFields.h"
#include "settings/SettingsFile.h"

using namespace mervola;
using fuzz::Require;

namespace {

void FuzzReader(const std::string& bytes) {
    const ReadSettings read = ParseSettings(bytes);
    if (read.report_level) Require(*read.report_level >= -1 && *read.report_level <= 2,
                                   "report level out of range");

    std::size_t total = 0;
    for (const std::string& field : SettingsFields(bytes)) total += field.size();
    Require(total <= bytes.size(), "fields longer than the text");
}

// One file for the whole run, removed at its end.
struct ScratchFile {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("settings_fuzz_" + std::to_string(getpid()) + ".ini")).string();
    ~ScratchFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

const std::string& ScratchPath() {
    static const ScratchFile file;
    return file.path;
}

// What is written is read back, for any folder a line can hold.
void FuzzRoundTrip(const std::string& bytes) {
    if (bytes.size() < 2) return;
    static constexpr std::array<const char*, 4> kExtensions = {"eml", "txt", "alm", ""};
    static constexpr std::array<const char*, 5> kRates = {"0", "50", "60", "70", ""};
    const auto pick = static_cast<unsigned char>(bytes[0]);
    StoredSettings s;
    s.folder = bytes.substr(1);
    s.extension = kExtensions[pick % 4];
    s.rule_mt = (pick & 4) != 0;
    s.rate = kRates[(pick >> 3) % 5];
    s.report_level = (pick >> 6) - 1;
    // A line holds no line end; its leading blanks and quote are the reader's.
    if (!fuzz::IsUtf8(s.folder) || s.folder.find_first_of("\r\n") != std::string::npos ||
        s.folder.find('\0') != std::string::npos)
        return;
    WriteSettingsFile(ScratchPath(), s);
    const ReadSettings read = ReadSettingsFile(ScratchPath());
    Require(read.valid, "written file read as invalid", s.folder);
    Require(read.folder == s.folder, "folder changed on the way back", s.folder);
    Require(read.extension == s.extension, "extension changed on the way back", s.folder);
    Require(read.rule == (s.rule_mt ? "0" : "1"), "rule changed on the way back", s.folder);
    Require(read.rate == s.rate, "rate changed on the way back", s.folder);
    Require(read.report_level == s.report_level, "level changed on the way back", s.folder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        FuzzReader(bytes);
    } else {
        FuzzRoundTrip(bytes);
    }
    return 0;
}
