#include "run/SizeCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mail/ScanContext.h"
#include "run/CommitPipeline.h"
#include "run/DiskOutputFolder.h"
#include "run/InlineScanner.h"
#include "run/PercentFormat.h"
#include "run/RunExtraction.h"
#include "form/f_main.h"
#include "platform/Codepage.h"
#include "platform/Folder.h"
#include "platform/System.h"
#include "tests/support/Base64Text.h"
#include "tests/support/MailRun.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/ScriptedWindow.h"
#include "tests/support/TempDir.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace mervola {
namespace {

using test::ScriptedWindow;
using test::TempDir;

// A mail folder after its extraction: mail files and output files written
// directly, the log open as the run leaves it, then the check alone.
class CheckRun {
public:
    explicit CheckRun(Ctl threshold = Ctl::s50_o, Ctl rule = Ctl::mt_o) {
        window.SetCaption(Ctl::in_fld_n, dir.Path());
        window.Select(Ctl::eml_o);
        window.Select(rule);
        window.Select(threshold);
        window.SetComboIndex(2);
        st.out_folder = dir.Join(rule == Ctl::mt_o ? "outemlMT" : "outemlTM");
        std::filesystem::create_directories(sys::ToFsPath(st.out_folder));
    }

    void Mail(const std::string& name, std::size_t size) const { dir.Write(name, Bytes(size)); }
    void Out(const std::string& name, std::size_t size) const {
        std::ofstream(sys::ToFsPath(sys::Join(st.out_folder, name)), std::ios::binary)
            << Bytes(size);
    }

    // Runs the check; the log's lines.
    std::vector<std::string> Run(const std::string& extension = "eml") {
        const std::string log = dir.Join("抽出結果20240101000000.log");
        RunOptions options = form.ReadOptions();
        options.extension = extension;
        Reporter reporter(form, options.report_level, st.mail_count);
        std::filesystem::remove(sys::ToFsPath(log));  // a log is never written over
        reporter.OpenLog(log);
        RunSizeCheck(options, st, reporter, form);
        reporter.CloseLog();
        std::vector<std::string> lines;
        const std::string text = local_text::Decode(dir.Read("抽出結果20240101000000.log"));
        for (std::size_t pos = 0, end; (end = text.find("\r\n", pos)) != std::string::npos;
             pos = end + 2)
            lines.push_back(text.substr(pos, end - pos));
        return lines;
    }

    const std::vector<std::string>& List() const { return window.List(); }

    TempDir dir;
    ScriptedWindow window;
    FMain form{window};
    RunState st;

private:
    static std::string Bytes(std::size_t n) { return std::string(n, 'x'); }
};

struct SizeCase {
    const char* what;
    Ctl threshold;
    std::size_t mail_size;
    std::vector<std::size_t> out_sizes;
    const char* reported;  // the message in kekka_list, or nullptr
};

TEST(RunSizeCheck, ReportsOnlyMailsAbove30000BytesStrictlyUnderTheThreshold) {
    const SizeCase cases[] = {
        {"30000 bytes is never reported", Ctl::s50_o, 30000, {}, nullptr},
        {"30001 bytes is", Ctl::s50_o, 30001, {}, "a.eml->[size]30001->0(0.0%)"},
        {"an empty mail has no ratio", Ctl::s70_o, 0, {}, nullptr},
        {"equal to 50%", Ctl::s50_o, 40000, {20000}, nullptr},
        {"one byte under 50%", Ctl::s50_o, 40000, {19999}, "a.eml->[size]40000->19999(50.0%)"},
        // 0.6 rounds to the float 0.6f, equal to the threshold: compared in
        // double it would lie under it.
        {"equal to 60% as floats", Ctl::s60_o, 100000, {60000}, nullptr},
        {"equal to 70% as floats", Ctl::s70_o, 100000, {70000}, nullptr},
        {"under 70%", Ctl::s70_o, 100000, {69999}, "a.eml->[size]100000->69999(70.0%)"},
        {"files add up", Ctl::s50_o, 120000, {40000, 5000}, "a.eml->[size]120000->45000(37.5%)"},
        {"6.25% rounds up", Ctl::s50_o, 160000, {10000}, "a.eml->[size]160000->10000(6.3%)"},
        {"above the threshold", Ctl::s50_o, 40000, {30000}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CheckRun run(c.threshold);
        run.Mail("a.eml", c.mail_size);
        for (std::size_t i = 0; i < c.out_sizes.size(); ++i)
            run.Out("a_part" + std::to_string(i) + ".bin", c.out_sizes[i]);
        const std::vector<std::string> log = run.Run();
        if (c.reported) {
            EXPECT_EQ(run.List(), std::vector<std::string>{c.reported});
            EXPECT_NE(std::find(log.begin(), log.end(), c.reported), log.end());
        } else {
            EXPECT_TRUE(run.List().empty());
        }
    }
}

TEST(RunSizeCheck, WritesItsLinesAroundTheFindingsWithTheThreshold) {
    const std::pair<Ctl, std::string> thresholds[] = {
        {Ctl::s50_o, "50%"}, {Ctl::s60_o, "60%"}, {Ctl::s70_o, "70%"}};
    for (const auto& [option, percent] : thresholds) {
        CheckRun run(option);
        run.Mail("a.eml", 50000);
        EXPECT_EQ(run.Run(), (std::vector<std::string>{"＜チェック開始(" + percent + ")＞",
                                                       "a.eml->[size]50000->0(0.0%)",
                                                       "＜チェック終了(" + percent + ")＞"}));
    }
}

// The check tests the last three characters of the lower-cased name, not the
// text after a dot: a.b.eml and xeml are compared too, and A.EML finds its
// lower-case output files because the listing ignores case.
// mail_base drops the last four characters, not bytes.
TEST(RunSizeCheck, MatchesMailFilesByTheirLastThreeCharacters) {
    CheckRun run;
    run.Mail("a.b.eml", 40000);
    run.Mail("xeml", 40000);
    run.Mail("A.EML", 40000);
    run.Mail("eml", 40000);     // no name left: skipped
    run.Mail("b.txt", 40000);   // another extension
    run.Mail("c.emlx", 40000);
    run.Mail("メールeml", 40000);  // the fourth character from the end is cut whole
    run.Out("a.b_x.bin", 1000);
    run.Out("_y.bin", 2000);
    run.Out("a_z.bin", 3000);
    run.Out("メー_w.bin", 4000);
    run.Run();
    std::vector<std::string> listed = run.List();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"A.EML->[size]40000->3000(7.5%)",
                                                "a.b.eml->[size]40000->1000(2.5%)",
                                                "xeml->[size]40000->2000(5.0%)",
                                                "メールeml->[size]40000->4000(10.0%)"}));
}

// Each mail's pattern also takes the files of another mail whose name extends
// it: a_* of a.eml matches a_b.eml's files, *_b.* of b.eml those of a_b.eml.
TEST(RunSizeCheck, PatternsAlsoCountTheFilesOfOtherMails) {
    {
        CheckRun run(Ctl::s50_o, Ctl::mt_o);
        run.Mail("a.eml", 40000);
        run.Mail("a_b.eml", 40000);
        run.Out("a_x.bin", 1000);
        run.Out("a_b_y.bin", 2000);
        run.Run();
        std::vector<std::string> listed = run.List();
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, (std::vector<std::string>{"a.eml->[size]40000->3000(7.5%)",
                                                    "a_b.eml->[size]40000->2000(5.0%)"}));
        EXPECT_EQ(run.st.extract_count, 3);
    }
    {
        CheckRun run(Ctl::s50_o, Ctl::tm_o);
        run.Mail("b.eml", 40000);
        run.Mail("a_b.eml", 40000);
        run.Out("x_b.bin", 1000);
        run.Out("y_a_b.bin", 2000);
        run.Run();
        std::vector<std::string> listed = run.List();
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, (std::vector<std::string>{"a_b.eml->[size]40000->2000(5.0%)",
                                                    "b.eml->[size]40000->3000(7.5%)"}));
        EXPECT_EQ(run.st.extract_count, 3);
    }
}

// mail_count counts every file of the folder, the log included; the status
// shows the count before each output file is added.
TEST(RunSizeCheck, StatusCountsEveryFileOfTheFolder) {
    CheckRun run;
    run.Mail("note.txt", 10);
    run.Mail("z.eml", 10);
    run.Out("z_1.bin", 1);
    run.Out("z_2.bin", 1);
    run.st.mail_count = 7;  // left over from the extraction
    run.st.extract_count = 9;
    run.Run();
    // Enumerated: note.txt, z.eml and the log (抽出結果... sorts after ASCII).
    EXPECT_EQ(run.window.status_history,
              (std::vector<std::string>{"チェック中(2->0)", "チェック中(2->1)"}));
    EXPECT_EQ(run.st.mail_count, 3);
    EXPECT_EQ(run.st.extract_count, 2);
}

// The findings reach kekka_list whatever the report level, also after the
// hundredth file, where level 2 lists nothing more.
TEST(RunSizeCheck, FindingsReachTheListAtEveryReportLevel) {
    CheckRun run;
    for (int i = 0; i < 120; ++i) run.Mail("f" + std::to_string(1000 + i) + ".txt", 1);
    run.Mail("zz.eml", 40000);
    for (const int level : {-1, 0, 1, 2}) {
        SCOPED_TRACE(level);
        run.window.ListClear();
        run.window.SetComboIndex(level);
        run.Run();
        EXPECT_EQ(run.List(), std::vector<std::string>{"zz.eml->[size]40000->0(0.0%)"});
        EXPECT_GT(run.st.mail_count, 100);
    }
}

// Sizes are 64-bit: a mail file of 3 GiB (sparse) is compared, not wrapped.
TEST(RunSizeCheck, SizesBeyond2GiB) {
    CheckRun run;
    const std::uintmax_t gib = 1024ull * 1024 * 1024;
    std::ofstream(sys::ToFsPath(run.dir.Join("big.eml")));
    std::filesystem::resize_file(sys::ToFsPath(run.dir.Join("big.eml")), 3 * gib);
    run.Out("big_1.bin", 0);
    std::filesystem::resize_file(sys::ToFsPath(sys::Join(run.st.out_folder, "big_1.bin")),
                                 gib);
    run.Run();
    EXPECT_EQ(run.List(),
              std::vector<std::string>{"big.eml->[size]3221225472->1073741824(33.3%)"});
}

// Names cut many ways ("_" and "." again and again) match as the listing's
// patterns match them, each file once per mail.
TEST(RunSizeCheck, NamesFullOfUnderscoresAndDotsMatchAsThePatternsDo) {
    const std::vector<std::string> mails = {"a.eml", "a_b.eml", "_.eml", "..eml", ".eml",
                                            "x.y.eml", "B.EML", "_._.eml", "a._.eml"};
    const std::vector<std::string> outputs = {
        "_._._._.1.x", "a_b_.c", "a__x.bin", "x_a.b.c", "._..x", "y_x.y.z", "a_x.y_b.q",
        "A_Q.bin", "q_B.bin", "__.x", "_._._.", "a._._a._.x", "b_a_b.a_b.c", "x_.y"};
    for (const Ctl rule : {Ctl::mt_o, Ctl::tm_o}) {
        SCOPED_TRACE(rule == Ctl::mt_o ? "MT" : "TM");
        CheckRun run(Ctl::s70_o, rule);
        for (const std::string& m : mails) run.Mail(m, 40000);
        for (std::size_t i = 0; i < outputs.size(); ++i) run.Out(outputs[i], std::size_t{1} << i);
        run.Run();
        std::vector<std::string> expected;
        for (const std::string& m : mails) {
            std::string base = m.substr(0, m.size() - 4);
            std::transform(base.begin(), base.end(), base.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
            const std::string pattern = rule == Ctl::mt_o ? base + "_*" : "*_" + base + ".*";
            std::int64_t total = 0;
            for (std::size_t i = 0; i < outputs.size(); ++i)
                if (folder::WildcardMatch(outputs[i], pattern)) total += std::int64_t{1} << i;
            expected.push_back(m + "->[size]40000->" + std::to_string(total) + "(" +
                               FormatPercent(static_cast<float>(total / 40000.0), 1) + ")");
        }
        std::vector<std::string> listed = run.List();
        std::sort(listed.begin(), listed.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listed, expected);
    }
}

// A host whose stop is requested while the check goes, after its first file.
struct StopInTheCheck : test::RecordingHost {
    bool stop = false;
    int keep_alives = 0;
    void KeepAlive() override {
        if (++keep_alives == 1) stop = true;
    }
    bool TakeStopRequest() override { return std::exchange(stop, false); }
};

// A confirmed stop ends the check before its next file, as a stop between
// mails ends the run; a declined one lets it finish.
TEST(RunSizeCheck, AStopRequestedDuringTheCheckIsLookedAt) {
    for (const Answer answer : {Answer::Yes, Answer::No}) {
        SCOPED_TRACE(answer == Answer::Yes ? "Yes" : "No");
        TempDir dir;
        for (const char* n : {"a.eml", "b.eml", "c.eml"})
            dir.Write(n, test::CrLf({"Subject: x", "", std::string(40000, 'x')}));
        StopInTheCheck host;
        host.answers = {answer};
        RunOptions options;
        options.mail_folder = dir.Path();
        options.extension = "eml";
        options.check_percent = 50;
        const RunResult result = RunExtraction(options, host);
        std::string log;
        for (const std::string& n : dir.Names())
            if (n.rfind("抽出結果", 0) == 0) log = local_text::Decode(dir.Read(n));
        const std::string first = "a.eml->[size]";
        EXPECT_NE(log.find("＜チェック開始(50%)＞\r\n" + first), std::string::npos) << log;
        if (answer == Answer::Yes) {
            EXPECT_EQ(result.outcome, RunOutcome::Aborted);
            EXPECT_TRUE(log.ends_with("＜中断＞\r\n処理を中断しました\r\n")) << log;
            EXPECT_EQ(log.find("b.eml->[size]"), std::string::npos) << log;
            EXPECT_EQ(host.boxes.back(), "処理を中断しますか");
        } else {
            EXPECT_EQ(result.outcome, RunOutcome::Completed);
            EXPECT_NE(log.find("c.eml->[size]"), std::string::npos) << log;
            EXPECT_NE(log.find("＜チェック終了(50%)＞"), std::string::npos) << log;
            EXPECT_EQ(host.boxes.back(), "完了しました。");
        }
    }
}

// A whole run: the check follows the summary, its lines reach the list at
// level 0, and the completion box still ends the run.
TEST(RunSizeCheck, EndsACompletedRun) {
    test::MailRun run;
    run.window.Select(Ctl::s50_o);
    run.window.SetComboIndex(0);
    std::vector<std::string> mail = {"Content-Type: multipart/mixed; boundary=\"b1\"", "", "--b1",
                                     "Content-Type: text/plain", ""};
    for (int i = 0; i < 400; ++i) mail.push_back(std::string(100, 'x'));
    mail.insert(mail.end(), {"--b1", "Content-Type: application/octet-stream; name=\"p.bin\"",
                             "Content-Transfer-Encoding: base64", ""});
    for (const std::string& l : test::Base64Lines(test::NoiseBytes(3000))) mail.push_back(l);
    mail.push_back("--b1--");
    run.AddMail("a.eml", mail);
    run.Start();

    const std::int64_t size = static_cast<std::int64_t>(run.dir.Read("a.eml").size());
    const std::string finding = "a.eml->[size]" + std::to_string(size) + "->3000(" +
                                FormatPercent(static_cast<float>(3000.0 / size), 1) + ")";
    const std::string summary = "対象ファイル1個から1個のファイルを抽出しました";
    const std::vector<std::string> log = run.LogLines();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()),
              (std::vector<std::string>{summary, "＜チェック開始(50%)＞", finding,
                                        "＜チェック終了(50%)＞"}));
    EXPECT_EQ(run.window.List(), (std::vector<std::string>{summary, finding}));
    ASSERT_FALSE(run.window.boxes.empty());
    EXPECT_EQ(run.window.boxes.back().text, "完了しました。");
    EXPECT_EQ(run.window.Caption(Ctl::status_l), "完了");
}

// A mail of more than 30000 bytes (a text part of filler) with one base64
// attachment of each name and length.
std::string MailOf(const std::vector<std::pair<std::string, std::size_t>>& parts) {
    std::vector<std::string> lines = {"Content-Type: multipart/mixed; boundary=\"b1\"", "", "--b1",
                                      "Content-Type: text/plain", ""};
    for (int i = 0; i < 4000; ++i) lines.push_back(std::string(100, 'x'));
    unsigned seed = 1;
    for (const auto& [name, size] : parts) {
        lines.insert(lines.end(), {"--b1", "Content-Type: application/octet-stream; name=\"" + name + "\"",
                                   "Content-Transfer-Encoding: base64", ""});
        for (const std::string& l : test::Base64Lines(test::NoiseBytes(size, seed++))) lines.push_back(l);
    }
    lines.push_back("--b1--");
    return test::CrLf(lines);
}

// The line the check writes for a mail of mail_size bytes whose files hold extracted.
std::string Finding(const std::string& mail, std::size_t mail_size, std::int64_t extracted) {
    const auto size = static_cast<std::int64_t>(mail_size);
    return mail + "->[size]" + std::to_string(size) + "->" + std::to_string(extracted) + "(" +
           FormatPercent(static_cast<float>(static_cast<double>(extracted) / static_cast<double>(size)), 1) +
           ")";
}

// The lines of the only log of dir between the check's first and last line.
std::vector<std::string> CheckLines(const TempDir& dir) {
    std::string text;
    for (const std::string& n : dir.Names())
        if (n.rfind("抽出結果", 0) == 0) text = local_text::Decode(dir.Read(n));
    std::vector<std::string> lines;
    bool in_check = false;
    for (std::size_t pos = 0, end; (end = text.find("\r\n", pos)) != std::string::npos; pos = end + 2) {
        const std::string line = text.substr(pos, end - pos);
        if (line == "＜チェック終了(50%)＞") break;
        if (in_check) lines.push_back(line);
        if (line == "＜チェック開始(50%)＞") in_check = true;
    }
    return lines;
}

RunOptions CheckedRun(const TempDir& dir, bool rule_mt, bool extended, int jobs) {
    RunOptions options;
    options.mail_folder = dir.Path();
    options.extension = "eml";
    options.rule_mt = rule_mt;
    options.extended = extended;
    options.jobs = jobs;
    options.check_percent = 50;
    return options;
}

// The output folder may hold files from before the run that the patterns
// match, one of them under a name the run writes again: each counts once,
// the older one with its own length, the one written over with the run's.
TEST(RunSizeCheck, FilesFromBeforeTheRunCountWithTheirLengthsAndTheRunsWithItsOwn) {
    for (const bool rule_mt : {true, false}) {
        for (const bool extended : {false, true}) {
            for (const int jobs : {1, 4}) {
                SCOPED_TRACE(std::string(rule_mt ? "MT" : "TM") + (extended ? " extended" : "") +
                             " jobs " + std::to_string(jobs));
                TempDir dir;
                // Past one write buffer of 128 KiB too.
                dir.Write("a.eml", MailOf({{"p.bin", 3000}, {"q.bin", 300000}}));
                const std::string out = rule_mt ? "outemlMT/" : "outemlTM/";
                const auto named = [&](const std::string& part) {
                    return out + (rule_mt ? "a_" + part + ".bin" : part + "_a.bin");
                };
                dir.Write(named("p"), std::string(99, 'o'));
                dir.Write(named("old"), std::string(5000, 'o'));
                test::RecordingHost host;
                host.answers = {Answer::Yes};  // into the output folder that exists
                const RunResult result = RunExtraction(CheckedRun(dir, rule_mt, extended, jobs), host);
                EXPECT_EQ(result.outcome, RunOutcome::Completed);
                EXPECT_EQ(dir.Read(named("p")).size(), 3000u);
                EXPECT_EQ(CheckLines(dir),
                          std::vector<std::string>{Finding("a.eml", dir.Read("a.eml").size(), 308000)});
            }
        }
    }
}

// A mail that grows after the run read it (a mail program still writing the
// folder) is compared with the length the run read it with.
TEST(RunSizeCheck, AMailIsComparedAsTheRunReadIt) {
    class GrowingHost final : public test::RecordingHost {
    public:
        explicit GrowingHost(const TempDir& dir) : dir_(dir) {}
        // After the first file of the folder, a.eml, was taken up.
        void Yield() override {
            RecordingHost::Yield();
            if (yields == 1) dir_.Write("a.eml", dir_.Read("a.eml") + std::string(200000, 'x'));
        }

    private:
        const TempDir& dir_;
    };
    for (const int jobs : {1, 4}) {
        SCOPED_TRACE(jobs);
        TempDir dir;
        dir.Write("a.eml", MailOf({{"p.bin", 3000}}));
        dir.Write("b.eml", MailOf({{"q.bin", 3000}}));
        const std::size_t read = dir.Read("a.eml").size();
        GrowingHost host(dir);
        ASSERT_EQ(RunExtraction(CheckedRun(dir, true, false, jobs), host).outcome, RunOutcome::Completed);
        ASSERT_GT(dir.Read("a.eml").size(), read);
        EXPECT_EQ(CheckLines(dir), (std::vector<std::string>{Finding("a.eml", read, 3000),
                                                             Finding("b.eml", read, 3000)}));
    }
}

#ifndef _WIN32
// The output folder of a file system that takes names differing only in
// letter case as one file and keeps the first one's name, where the run does
// not know it: a later file of the run is written over an earlier one.
// (Windows compares every name folded: its runs never meet such a folder.)
class FirstCaseOutput final : public OutputFolder {
public:
    explicit FirstCaseOutput(const std::string& folder) : disk_(folder) {}

    std::unique_ptr<PartFile> Begin() override { return disk_.Begin(); }
    void Name(PartFile& file, const std::string& name) override {
        std::string key = name;
        std::transform(key.begin(), key.end(), key.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
        disk_.Name(file, first_.emplace(key, name).first->second);
    }
    void Discard(PartFile& file) noexcept override { disk_.Discard(file); }
    std::int64_t Length(const PartFile& file) const override { return disk_.Length(file); }

private:
    DiskOutputFolder disk_;
    std::map<std::string, std::string> first_;  // by the lower-cased name
};

TEST(RunSizeCheck, AFileOfTheRunWrittenOverLaterInTheRunCountsOnceWithItsLastLength) {
    for (const bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "extended" : "strict");
        TempDir dir;
        dir.Write("a.eml", MailOf({{"X.bin", 1000}, {"x.bin", 3000}}));
        const RunOptions options = CheckedRun(dir, true, extended, 1);
        RunState st;
        st.out_folder = dir.Join("outemlMT");
        folder::CreateFolder(st.out_folder);
        test::RecordingHost host;
        Reporter reporter(host, options.report_level, st.mail_count);
        reporter.OpenLog(dir.Join("抽出結果20240101000000.log"));
        FirstCaseOutput output(st.out_folder);
        RunContext ctx{options, st, reporter, host, output};
        std::vector<MailJob> jobs(1);
        jobs[0].name = "a.eml";
        jobs[0].is_mail = true;
        jobs[0].mail_base = "a";
        jobs[0].length = static_cast<std::int64_t>(dir.Read("a.eml").size());
        InlineScanner scanner(jobs, dir.Path(), output,
                              extended ? ScanOptions::Extended() : ScanOptions{});
        CommitPipeline pipeline(ctx, scanner, false);
        pipeline.Commit(0, 1, "a");
        pipeline.Finish();
        ASSERT_EQ(dir.Names("outemlMT"), std::vector<std::string>{"a_X.bin"});
        EXPECT_EQ(dir.Read("outemlMT/a_X.bin").size(), 3000u);

        EXPECT_TRUE(RunSizeCheck(options, st, jobs, reporter, host));
        reporter.CloseLog();
        EXPECT_EQ(CheckLines(dir),
                  std::vector<std::string>{Finding("a.eml", dir.Read("a.eml").size(), 3000)});
    }
}

// A file of the output folder that the listing shows but whose length cannot
// be read (here its path is longer than Linux takes; the run itself names
// its files through the folder it holds open) ends its mail's line with the
// OS's number instead of a ratio.
TEST(RunSizeCheck, AMailWhoseFileCannotBeReadEndsWithTheReason) {
    for (const bool extended : {false, true}) {
        for (const int jobs : {1, 4}) {
            SCOPED_TRACE(std::string(extended ? "extended" : "strict") + " jobs " + std::to_string(jobs));
            TempDir top;
            std::string deep = top.Path();
            while (deep.size() < 3870) deep = sys::Join(deep, std::string(240, 'd'));
            std::filesystem::create_directories(sys::ToFsPath(sys::Join(deep, "outemlMT")));
            {
                std::ofstream(sys::ToFsPath(sys::Join(deep, "a.eml")), std::ios::binary)
                    << MailOf({{"p.bin", 3000}});
            }
            const std::string long_name = "a_" + std::string(249, 'l') + ".bin";
            const int out = ::open(sys::Join(deep, "outemlMT").c_str(), O_RDONLY | O_DIRECTORY);
            ASSERT_GE(out, 0);
            const int file = ::openat(out, long_name.c_str(), O_WRONLY | O_CREAT, 0644);
            ASSERT_GE(file, 0);
            ASSERT_EQ(::write(file, "older", 5), 5);
            ::close(file);

            test::RecordingHost host;
            host.answers = {Answer::Yes};
            RunOptions options = CheckedRun(top, true, extended, jobs);
            options.mail_folder = deep;
            const RunResult result = RunExtraction(options, host);
            EXPECT_EQ(result.outcome, RunOutcome::Completed);
            const std::string finding = "a.eml->[size]" +
                                        std::to_string(std::filesystem::file_size(sys::ToFsPath(sys::Join(deep, "a.eml")))) +
                                        "->(不明エラー)*" + std::to_string(ENAMETOOLONG);
            EXPECT_NE(std::find(host.list.begin(), host.list.end(), finding), host.list.end())
                << ::testing::PrintToString(host.list);

            ::unlinkat(out, long_name.c_str(), 0);  // no path reaches it
            ::close(out);
        }
    }
}
#endif

}  // namespace
}  // namespace mervola
