#include "frontends/console/CliOptions.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>

namespace mervola {

const char* const kCliUsage =
    "使い方 / usage:\n"
    "  mervola-cli [--ext eml|txt|alm] [--rule MT|TM] [--report 0|1|2]\n"
    "              [--check 0|50|60|70] [--jobs N] [--extended] [--yes] FOLDER\n"
    "  mervola-cli --help | --version\n"
    "  FOLDER のメールから添付ファイルを FOLDER/out<拡張子><MT|TM> に抽出します。\n"
    "  Extracts the attachments of the mails in FOLDER into FOLDER/out<ext><MT|TM>.\n"
    "  --jobs N    同時に読むメールの数（既定: プロセッサ数、最大 8）/ mails read at once (default: processors, at most 8)\n"
    "  --extended  拡張モード / extended mode\n"
    "  --yes       既存の出力フォルダに上書きする / write into an existing output folder\n"
    "終了コード / exit status:\n"
    "  0 完了 / completed   1 開始できない・書き込めない / not started, output or log not written\n"
    "  2 使い方の誤り / bad usage   3 完了、ただしログにエラーの行あり (25, 31, 32, 33, 42)\n"
    "    / completed, but a log line carries an error code\n"
    "  130 中断 / stopped (Ctrl+C, SIGTERM, SIGHUP)\n";

namespace {

bool OneOf(const std::string& v, std::initializer_list<const char*> allowed) {
    return std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return v == a; });
}

// A whole number from 1 to 1024.
std::optional<int> JobCount(const std::string& v) {
    int n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (v.empty() || ec != std::errc{} || end != v.data() + v.size() || n < 1 || n > 1024)
        return std::nullopt;
    return n;
}

}  // namespace

std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args) {
    CliOptions o;
    bool have_folder = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool takes_value = OneOf(a, {"--ext", "--rule", "--report", "--check", "--jobs"});
        if (takes_value && i + 1 >= args.size()) return std::nullopt;
        if (a == "--ext") {
            o.extension = args[++i];
            if (!OneOf(o.extension, {"eml", "txt", "alm"})) return std::nullopt;
        } else if (a == "--rule") {
            o.rule = args[++i];
            if (!OneOf(o.rule, {"MT", "TM"})) return std::nullopt;
        } else if (a == "--report") {
            const std::string& v = args[++i];
            if (!OneOf(v, {"0", "1", "2"})) return std::nullopt;
            o.report_level = std::stoi(v);
        } else if (a == "--check") {
            const std::string& v = args[++i];
            if (!OneOf(v, {"0", "50", "60", "70"})) return std::nullopt;
            o.check_percent = std::stoi(v);
        } else if (a == "--jobs") {
            const std::optional<int> n = JobCount(args[++i]);
            if (!n) return std::nullopt;
            o.jobs = *n;
        } else if (a == "--extended") {
            o.extended = true;
        } else if (a == "--yes") {
            o.assume_yes = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--") {
            if (i + 2 != args.size() || have_folder) return std::nullopt;
            o.folder = args[++i];
            have_folder = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return std::nullopt;
        } else {
            if (have_folder) return std::nullopt;
            o.folder = a;
            have_folder = true;
        }
    }
    if (!have_folder && !o.help && !o.version) return std::nullopt;
    return o;
}

}  // namespace mervola
