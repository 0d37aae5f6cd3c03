/*
 * Parses the arguments of mervola-cli into a CliOptions, or into a one-line reason why they are
 * wrong. ParseCliOptions runs a Parser over the list: Parse hands each argument to Take, which
 * stores an option, fetches its value or takes the argument as the folder. The index i_ is shared,
 * so whichever method uses up a value also moves the loop past it. The first fault ends the parse,
 * and no partly filled options are returned.
 */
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
    "  0 完了 / completed   1 開始できない（フォルダがない等）・書き込めない\n"
    "    / not started (no such folder, ...), output or log not written\n"
    "  2 使い方の誤り（誤りを 1 行で表示）/ bad usage (one line says what is wrong)\n"
    "  3 完了、ただしログにエラーの行あり (25, 31, 32, 33, 34, 42)\n"
    "    / completed, but a log line carries an error code\n"
    "  130 中断 / stopped (Ctrl+C, SIGTERM, SIGHUP)\n";

namespace {

// The string is compared by content and case: "MT" is accepted, "mt" is not.
bool OneOf(const std::string& v, std::initializer_list<const char*> allowed) {
    return std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return v == a; });
}

// Joins the values for an error message: "0", "1", "2" become "0, 1, 2".
std::string Listed(std::initializer_list<const char*> allowed) {
    std::string out;
    for (const char* a : allowed) out += (out.empty() ? "" : ", ") + std::string(a);
    return out;
}

// A whole number from 1 to 1024.
std::optional<int> JobCount(const std::string& v) {
    int n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // from_chars stops at the first character that is no digit, so "4x" is caught by end, while
    // "+4", " 4" and a number too large for int are caught by ec.
    if (v.empty() || ec != std::errc{} || end != v.data() + v.size() || n < 1 || n > 1024)
        return std::nullopt;
    return n;
}

// The parse, which stops at the first fault with its one-line reason.
class Parser {
public:
    explicit Parser(const std::vector<std::string>& args) : args_(args) {}

    std::optional<CliOptions> Parse() {
        // Take may already have moved i_ onto an option's value; the ++i_ here then goes on to the
        // next argument.
        for (i_ = 0; i_ < args_.size(); ++i_)
            if (!Take(args_[i_])) return std::nullopt;
        // --help and --version need no folder, but a bad argument beside them has already failed
        // the parse above.
        if (!have_folder_ && !o_.help && !o_.version) {
            Fail("FOLDER is missing");
            return std::nullopt;
        }
        return o_;
    }
    const std::string& Why() const { return why_; }

private:
    // Returns false so that a caller can record the reason and give up in one return statement.
    bool Fail(const std::string& why) {
        why_ = why;
        return false;
    }

    // The value after option, which must be one of allowed.
    bool Value(const std::string& option, std::initializer_list<const char*> allowed,
               std::string& value) {
        if (i_ + 1 >= args_.size()) return Fail(option + ": a value is missing (" + Listed(allowed) + ")");
        // The next argument is the value whatever it looks like: "--ext --yes" fails because
        // "--yes" is not one of eml, txt, alm.
        value = args_[++i_];
        if (!OneOf(value, allowed)) return Fail(option + ": " + value + " is not one of " + Listed(allowed));
        return true;
    }

    bool Folder(const std::string& folder) {
        // The flag is tested, not the text, so an empty argument counts as the one FOLDER too.
        if (have_folder_) return Fail("a second FOLDER: " + folder + " (one FOLDER only)");
        o_.folder = folder;
        have_folder_ = true;
        return true;
    }

    bool Take(const std::string& a) {
        std::string v;
        if (a == "--ext") return Value(a, {"eml", "txt", "alm"}, o_.extension);
        if (a == "--rule") return Value(a, {"MT", "TM"}, o_.rule);
        if (a == "--report") {
            if (!Value(a, {"0", "1", "2"}, v)) return false;
            // stoi cannot throw here, since Value let through only the listed numbers.
            o_.report_level = std::stoi(v);
            return true;
        }
        if (a == "--check") {
            if (!Value(a, {"0", "50", "60", "70"}, v)) return false;
            o_.check_percent = std::stoi(v);
            return true;
        }
        if (a == "--jobs") {
            if (i_ + 1 >= args_.size()) return Fail("--jobs: a value is missing (1 to 1024)");
            const std::string& n = args_[++i_];
            const std::optional<int> jobs = JobCount(n);
            if (!jobs) return Fail("--jobs: " + n + " is not a whole number from 1 to 1024");
            o_.jobs = *jobs;
            return true;
        }
        // The assignment's own value, true, is also the answer that the argument was taken.
        if (a == "--extended") return o_.extended = true;
        if (a == "--yes") return o_.assume_yes = true;
        if (a == "--help" || a == "-h") return o_.help = true;
        if (a == "--version") return o_.version = true;
        if (a == "--") {
            // Everything after it is the folder, even a name that starts with "-".
            if (i_ + 1 >= args_.size()) return Fail("--: FOLDER is missing after it");
            if (!Folder(args_[++i_])) return false;
            // Just one argument may follow "--": "-- -mails" gives the folder "-mails", while "--
            // a b" fails on b.
            if (i_ + 1 < args_.size()) return Fail("a second FOLDER: " + args_[i_ + 1] + " (one FOLDER only)");
            return true;
        }
        // A lone "-" is too short to be an option and is taken as a folder name.
        if (a.size() > 1 && a[0] == '-') return Fail("unknown option " + a);
        return Folder(a);
    }

    // Only a reference, so the list must outlive the parser.
    const std::vector<std::string>& args_;
    std::size_t i_ = 0;
    CliOptions o_;
    bool have_folder_ = false;
    std::string why_;
};

}  // namespace

std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args, std::string* why) {
    Parser parser(args);
    std::optional<CliOptions> o = parser.Parse();
    // On success the caller's string is left as it was.
    if (!o && why) *why = parser.Why();
    return o;
}

}  // namespace mervola
