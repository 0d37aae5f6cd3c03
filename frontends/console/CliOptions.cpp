#include "frontends/console/CliOptions.h"

#include <algorithm>
#include <initializer_list>

namespace mervola {

const char* const kCliUsage =
    "使い方 / usage:\n"
    "  mervola-cli [--ext eml|txt|alm] [--rule MT|TM] [--report 0|1|2]\n"
    "              [--check 0|50|60|70] [--yes] FOLDER\n"
    "  FOLDER のメールから添付ファイルを FOLDER/out<拡張子><MT|TM> に抽出します。\n"
    "  Extracts the attachments of the mails in FOLDER into FOLDER/out<ext><MT|TM>.\n"
    "  --yes  既存の出力フォルダに上書きする / write into an existing output folder\n";

namespace {

bool OneOf(const std::string& v, std::initializer_list<const char*> allowed) {
    return std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return v == a; });
}

}  // namespace

std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args) {
    CliOptions o;
    bool have_folder = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool takes_value = OneOf(a, {"--ext", "--rule", "--report", "--check"});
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
        } else if (a == "--yes") {
            o.assume_yes = true;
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
    if (!have_folder) return std::nullopt;
    return o;
}

}  // namespace mervola
