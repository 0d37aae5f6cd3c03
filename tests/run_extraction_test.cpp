// The run behind start_b: checks, output folder, log, take-up rule, report
// levels, stop requests, summary and completion.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "form/FormLayout.h"
#include "run/DiskOutputFolder.h"
#include "run/RunExtraction.h"
#include "mail/ScanMailFile.h"
#include "platform/Codepage.h"
#include "platform/System.h"
#include "tests/support/MailRun.h"
#include "tests/support/MemoryOutput.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/RecordingSink.h"

namespace mervola {
namespace {

using test::MailRun;

// A mail that gives exactly one message: "name(content-type情報なし)", code 12.
void AddPlainMail(const MailRun& run, const std::string& name) {
    run.AddMail(name, {"Subject: plain", "", "text"});
}

std::string Summary(int mails, int extracted) {
    return "対象ファイル" + std::to_string(mails) + "個から" + std::to_string(extracted) +
           "個のファイルを抽出しました";
}

TEST(RunExtraction, TakesUpEveryNameThatEndsInDotAndTheExtension) {
    MailRun run;
    for (const char* n : {"a.eml", "B.EML", "a.b.eml", ".eml", "..eml", "2024.01.15.Eml", "c.txt",
                          "emlx", "eml"})
        AddPlainMail(run, n);
    run.Start();
    EXPECT_EQ(run.window.ProgressMax(), 6.0f);
    // in directory order: letters compared as capitals
    EXPECT_EQ(run.MailLines(), (std::vector<std::string>{"..eml(content-type情報なし)",
                                                         ".eml(content-type情報なし)",
                                                         "2024.01.15.Eml(content-type情報なし)",
                                                         "a.b.eml(content-type情報なし)",
                                                         "a.eml(content-type情報なし)",
                                                         "B.EML(content-type情報なし)"}));
    EXPECT_EQ(run.window.List().back(), Summary(6, 0));
    EXPECT_EQ(run.form.last_run.outcome, RunOutcome::Completed);
}

// The output files are named from the name without its last four characters.
TEST(RunExtraction, MailBaseIsTheNameWithoutDotAndExtension) {
    const struct {
        const char* mail;
        bool rule_mt;
        const char* file;
    } cases[] = {
        {"a.b.eml", true, "a.b_x.txt"},
        {"Re.meeting.EML", true, "Re.meeting_x.txt"},
        {".eml", true, "_x.txt"},
        {"..eml", true, "._x.txt"},
        {"a.b.eml", false, "x_a.b.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mail);
        MailRun run;
        run.window.Select(c.rule_mt ? Ctl::mt_o : Ctl::tm_o);
        run.AddMail(c.mail, {"Content-Type: multipart/mixed; boundary=\"b1\"", "", "--b1",
                             "Content-Type: text/plain; name=\"x.txt\"",
                             "Content-Transfer-Encoding: base64", "", "aGVsbG8=", "--b1--"});
        run.Start();
        EXPECT_EQ(run.form.last_run.outcome, RunOutcome::Completed);
        EXPECT_EQ(run.dir.Read(std::string(c.rule_mt ? "outemlMT/" : "outemlTM/") + c.file), "hello");
    }
}

TEST(RunExtraction, LogHasItsNameAndExactLines) {
    MailRun run;
    AddPlainMail(run, "a.eml");
    const sys::LocalTime before = sys::Now();
    run.Start();
    const std::string path = run.LogPath();
    ASSERT_FALSE(path.empty());
    const std::string name = path.substr(run.dir.Path().size() + 1);
    // 抽出結果 + yyyymmddhhnnss + .log
    const std::string prefix = "抽出結果";
    ASSERT_EQ(name.size(), prefix.size() + 14 + 4) << name;
    EXPECT_EQ(name.substr(0, prefix.size()), prefix);
    const std::string stamp = name.substr(prefix.size(), 14);
    EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".log");
    EXPECT_EQ(std::stoi(stamp.substr(0, 4)), before.year);
    EXPECT_EQ(std::stoi(stamp.substr(4, 2)), before.month);
    EXPECT_LE(std::stoi(stamp.substr(8, 2)), 23);
    const std::string out = run.OutFolder();
    const std::string expected = "メールフォルダ(" + run.dir.Path() + ")->出力フォルダ(" + out + ")\r\n" +
                                 "＜抽出開始＞\r\n" + "a.eml(content-type情報なし)\r\n" + "＜抽出終了＞\r\n" +
                                 Summary(1, 0) + "\r\n";
    EXPECT_EQ(local_text::Decode(run.dir.Read(name)), expected);
    EXPECT_TRUE(run.dir.Exists("outemlMT"));
}

TEST(RunExtraction, RefusesToStartWithAReason) {
    {
        MailRun run;
        run.window.SetCaption(Ctl::in_fld_n, "");
        run.Start();
        ASSERT_EQ(run.window.boxes.size(), 1u);
        EXPECT_EQ(run.window.boxes[0].text, "メールフォルダを指定してください");
        EXPECT_EQ(run.window.boxes[0].title, "Mervola");
        EXPECT_EQ(run.form.last_run.outcome, RunOutcome::NotStarted);
    }
    {
        MailRun run;
        AddPlainMail(run, "a.txt");
        run.Start();
        ASSERT_EQ(run.window.boxes.size(), 1u);
        EXPECT_EQ(run.window.boxes[0].text, "フォルダに対象のメールがありません。");
        EXPECT_FALSE(run.dir.Exists("outemlMT"));
        EXPECT_EQ(run.LogPath(), "");
    }
    {
        MailRun run;  // a folder text that names no folder counts no mail
        run.window.SetCaption(Ctl::in_fld_n, run.dir.Join("missing"));
        run.Start();
        ASSERT_EQ(run.window.boxes.size(), 1u);
        EXPECT_EQ(run.window.boxes[0].text, "フォルダに対象のメールがありません。");
    }
}

TEST(RunExtraction, OutputFolderTakenByAFileStopsBeforeAnythingChanges) {
    MailRun run;
    AddPlainMail(run, "a.eml");
    run.dir.Write("outemlMT", "not a folder");
    run.Start();
    ASSERT_EQ(run.window.boxes.size(), 1u);
    EXPECT_EQ(run.window.boxes[0].text.rfind("出力フォルダを作成できません。\r" + run.OutFolder() + "\r", 0), 0u)
        << run.window.boxes[0].text;
    EXPECT_EQ(run.LogPath(), "");
    EXPECT_EQ(run.window.Caption(Ctl::start_b), "抽出開始");
    EXPECT_EQ(run.form.last_run.outcome, RunOutcome::NotStarted);
}

#ifndef _WIN32
// A link at the output folder's name, to a folder or to nothing, is refused
// before anything is written, there or in the mail folder.
TEST(RunExtraction, AnOutputFolderThatIsALinkIsRefused) {
    for (const char* target : {"elsewhere", "missing"}) {
        SCOPED_TRACE(target);
        MailRun run;
        run.AddMail("a.eml", {"Content-Type: multipart/mixed; boundary=b1", "", "--b1",
                              "Content-Type: x/y; name=keys", "Content-Transfer-Encoding: base64", "",
                              "QUJD", "--b1--"});
        run.dir.Write("elsewhere/a_keys", "theirs");
        std::filesystem::create_directory_symlink(target, run.OutFolder());
        run.window.answers = {Answer::Yes};
        run.Start();
        ASSERT_EQ(run.window.boxes.size(), 1u);
        EXPECT_EQ(run.window.boxes[0].text,
                  "出力フォルダがリンクになっているため、書き込みません。\r" + run.OutFolder());
        EXPECT_EQ(run.form.last_run.outcome, RunOutcome::NotStarted);
        EXPECT_EQ(run.LogPath(), "");
        EXPECT_EQ(run.dir.Names("elsewhere"), std::vector<std::string>{"a_keys"});
        EXPECT_EQ(run.dir.Read("elsewhere/a_keys"), "theirs");
    }
}
#endif

// A second run over an output folder that a live run is writing is refused
// before it asks or writes anything, and the live run's temporary files stay;
// once that run has ended, they are leftovers and go.
TEST(RunExtraction, ASecondRunOverALockedOutputFolderIsRefused) {
    MailRun run;
    AddPlainMail(run, "a.eml");
    run.dir.Write("outemlMT/.mervola-live0000-0.part", "being written");
    auto live = std::make_unique<DiskOutputFolder>(run.OutFolder());
    ASSERT_TRUE(live->Lock());
    run.window.answers = {Answer::Yes};
    run.Start();
    ASSERT_EQ(run.window.boxes.size(), 1u);
    EXPECT_EQ(run.window.boxes[0].text,
              "別の抽出がこの出力フォルダに書き込み中です。\r" + run.OutFolder());
    EXPECT_EQ(run.form.last_run.outcome, RunOutcome::NotStarted);
    EXPECT_EQ(run.LogPath(), "");
    EXPECT_TRUE(run.dir.Exists("outemlMT/.mervola-live0000-0.part"));

    live.reset();
    run.window.answers = {Answer::Yes};
    run.Start();
    EXPECT_EQ(run.form.last_run.outcome, RunOutcome::Completed);
    EXPECT_FALSE(run.dir.Exists("outemlMT/.mervola-live0000-0.part"));
}

TEST(RunExtraction, ExistingOutputFolderIsConfirmedFirst) {
    MailRun run;
    AddPlainMail(run, "a.eml");
    run.dir.Write("outemlMT/old.bin", "x");
    run.window.answers = {Answer::No};
    run.Start();
    ASSERT_EQ(run.window.boxes.size(), 1u);
    EXPECT_EQ(run.window.boxes[0].text,
              "すでに同名の出力フォルダがあります。\rフォルダ内のファイルは上書されます。");
    EXPECT_EQ(run.window.boxes[0].buttons, Buttons::YesNo);
    EXPECT_EQ(run.LogPath(), "");
    EXPECT_EQ(run.form.last_run.outcome, RunOutcome::NotStarted);

    run.window.answers = {Answer::Yes};
    run.Start();
    EXPECT_EQ(run.form.last_run.outcome, RunOutcome::Completed);
    EXPECT_TRUE(run.dir.Exists("outemlMT/old.bin"));
}

TEST(RunExtraction, UsesTheChosenExtensionAndRuleAndLocksTheSettings) {
    MailRun run;
    AddPlainMail(run, "a.txt");
    AddPlainMail(run, "b.eml");
    run.window.Select(Ctl::txt_o);
    run.window.Select(Ctl::tm_o);
    run.window.Select(Ctl::s0_o);
    run.Start();
    EXPECT_TRUE(run.dir.Exists("outtxtTM"));
    EXPECT_EQ(run.MailLines(), (std::vector<std::string>{"a.txt(content-type情報なし)"}));
    EXPECT_FLOAT_EQ(run.window.ProgressMax(), 1.0f);
    EXPECT_FLOAT_EQ(run.window.ProgressMin(), 0.0f);

    // start_b reads 中止 during the run and 抽出開始 after it
    std::vector<std::string> start_captions;
    for (const auto& [ctl, text] : run.window.captions_set)
        if (ctl == Ctl::start_b) start_captions.push_back(text);
    EXPECT_EQ(start_captions, (std::vector<std::string>{"中止", "抽出開始"}));
    for (Ctl c : {Ctl::end_b, Ctl::in_fld_b, Ctl::atr_fr, Ctl::sikii_fr, Ctl::rep_lebel_cb, Ctl::mttm_fr,
                  Ctl::start_b})
        EXPECT_TRUE(run.window.Enabled(c));
    EXPECT_EQ(run.window.Caption(Ctl::status_l), "完了");
    const test::ShownBox& done = run.window.boxes.back();
    EXPECT_EQ(done.text, "完了しました。");
    EXPECT_EQ(done.icon, Icon::Information);
    EXPECT_EQ(done.title, kCompletionTitle);
}

TEST(RunExtraction, SettingsControlsAreLockedWhileMailsAreRead) {
    MailRun run;
    AddPlainMail(run, "a.eml");
    struct Probe : WindowEvents {
        MailRun* run;
        std::vector<bool> enabled;
        void OnActivate() override {}
        bool OnCloseRequest() override { return true; }
        void OnStartClick() override {
            for (Ctl c : {Ctl::end_b, Ctl::in_fld_b, Ctl::atr_fr, Ctl::sikii_fr, Ctl::rep_lebel_cb,
                          Ctl::mttm_fr, Ctl::start_b})
                enabled.push_back(run->window.Enabled(c));
        }
        void OnEndClick() override {}
        void OnFolderButtonClick() override {}
    } probe;
    probe.run = &run;
    run.window.click_start_at_yield = {1};
    run.window.SetEvents(&probe);
    run.form.last_run = RunExtraction(run.form.ReadOptions(), run.form, run.form);
    EXPECT_EQ(probe.enabled, (std::vector<bool>{false, false, false, false, false, false, true}));
}

// A stop request is asked about before the next file: Yes ends the run
// there, No goes on with that very file, and a request during the last file
// (the folder holds the mail and then the run's own log) asks nothing.
TEST(RunExtraction, StopRequestsAreAskedAboutBeforeTheNextFile) {
    struct Case {
        const char* what;
        std::vector<std::string> mails;
        int click_at_yield;
        std::vector<Answer> answers;  // none: no box may come
        RunOutcome outcome;
        std::vector<std::string> mail_lines;
        std::string end_mark;   // the log's line after them
        std::string last_line;  // of the list and of the log
        std::string status;
        bool request_left;  // a request the run looked at is used up; the next run clears any
    };
    const std::string plain = "(content-type情報なし)";
    const Case cases[] = {
        {"Yes", {"a.eml", "b.eml", "c.eml"}, 1, {Answer::Yes}, RunOutcome::Aborted, {"a.eml" + plain},
         "＜中断＞", "処理を中断しました", "中断", false},
        {"No", {"a.eml", "b.eml", "c.eml"}, 1, {Answer::No}, RunOutcome::Completed,
         {"a.eml" + plain, "b.eml" + plain, "c.eml" + plain}, "＜抽出終了＞", Summary(3, 0), "完了", false},
        {"during the last file", {"a.eml"}, 2, {}, RunOutcome::Completed, {"a.eml" + plain}, "＜抽出終了＞",
         Summary(1, 0), "完了", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MailRun run;
        for (const std::string& n : c.mails) AddPlainMail(run, n);
        run.window.click_start_at_yield = {c.click_at_yield};
        run.window.answers.assign(c.answers.begin(), c.answers.end());
        run.Start();
        EXPECT_EQ(run.form.last_run.outcome, c.outcome);
        EXPECT_EQ(run.MailLines(), c.mail_lines);
        const std::vector<std::string> log = run.LogLines();
        const auto mark = std::find(log.begin(), log.end(), c.end_mark);
        ASSERT_NE(mark, log.end());
        EXPECT_EQ(mark[-1], c.mail_lines.back());
        const bool asked = std::any_of(run.window.boxes.begin(), run.window.boxes.end(),
                                       [](const auto& box) { return box.text == "処理を中断しますか"; });
        EXPECT_EQ(asked, !c.answers.empty());
        EXPECT_EQ(run.window.List().back(), c.last_line);
        EXPECT_EQ(log.back(), c.last_line);
        EXPECT_EQ(run.window.Caption(Ctl::status_l), c.status);
        EXPECT_EQ(run.window.Caption(Ctl::start_b), "抽出開始");
        EXPECT_TRUE(run.window.Enabled(Ctl::end_b));
        EXPECT_EQ(run.form.StopRequested(), c.request_left);
    }
}

std::vector<std::string> MailMessages(int from, int to) {
    std::vector<std::string> v;
    for (int i = from; i <= to; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "m%03d.eml", i);
        v.push_back(std::string(name) + "(content-type情報なし)");
    }
    return v;
}

TEST(Report, LevelsFilterTheListButNeverTheLog) {
    const struct {
        int level;
        int mails;
        std::vector<std::string> list;
    } cases[] = {
        {0, 3, {Summary(3, 0)}},
        {1, 3, {Summary(3, 0)}},
        {2, 3, [] { auto v = MailMessages(1, 3); v.push_back(Summary(3, 0)); return v; }()},
        {-1, 3, {}},
        // at the 100th mail every message becomes 以下省略; the summary still ends the list
        {2, 100, [] { auto v = MailMessages(1, 99); v.push_back("以下省略"); v.push_back(Summary(100, 0)); return v; }()},
        // after 100 mails no mail's line reaches the list, the summary does
        {2, 120, [] { auto v = MailMessages(1, 99); v.push_back("以下省略"); v.push_back(Summary(120, 0)); return v; }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", " + std::to_string(c.mails) + " mails");
        MailRun run;
        for (int i = 1; i <= c.mails; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "m%03d.eml", i);
            AddPlainMail(run, name);
        }
        run.window.SetComboIndex(c.level);
        run.Start();
        EXPECT_EQ(run.window.List(), c.list);
        EXPECT_EQ(run.MailLines(), MailMessages(1, c.mails));
        EXPECT_EQ(run.LogLines().back(), Summary(c.mails, 0));
    }
}

TEST(ScanMailFile, Base64WithoutBoundaryIsReportedWithABox) {
    MailRun run;
    run.AddMail("s.eml", {"Content-Type: image/jpeg", "Content-Transfer-Encoding: base64", "", "QUJD"});
    run.AddMail("t.eml", {"Content-Type: multipart/mixed; boundary=\"\"", "", "x"});
    run.Start();
    EXPECT_EQ(run.MailLines(),
              (std::vector<std::string>{"s.eml(添付ファイル情報なし)(base64 no boundary)", "t.eml"}));
    ASSERT_GE(run.window.boxes.size(), 1u);
    EXPECT_EQ(run.window.boxes[0].text, "base64情報のみ!(現在未対応です)");
    EXPECT_EQ(run.window.boxes[0].buttons, Buttons::Ok);
    EXPECT_EQ(run.window.boxes[0].icon, Icon::None);
    EXPECT_EQ(run.window.boxes[0].title, "Mervola");
}

TEST(ScanMailFile, MailThatCannotBeOpenedIsReportedWithTheOsNumber) {
    test::TempDir dir;
    MailReader reader;
    test::MemoryOutput output;
    test::RecordingSink sink;
    ScanContext ctx(reader, output, sink);
    ScanMailFile(ctx, dir.Join("gone.eml"), "gone.eml");
    // "file not found" is 2 on both Linux (ENOENT) and Windows (ERROR_FILE_NOT_FOUND)
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].text, "gone.eml(不明エラー)*2");
    EXPECT_EQ(sink.events[0].code, code::kUnexpected);
    EXPECT_FALSE(reader.IsOpen());
}

}  // namespace
}  // namespace mervola

namespace mervola {
namespace {

// A log tells how it was made: the extended mode is its first line, and only then.
TEST(RunExtraction, TheExtendedModeIsTheLogsFirstLine) {
    for (const bool extended : {false, true}) {
        SCOPED_TRACE(extended);
        MailRun run;
        AddPlainMail(run, "a.eml");
        RunOptions options = run.form.ReadOptions();
        options.extended = extended;
        test::RecordingHost host;
        EXPECT_EQ(RunExtraction(options, host).outcome, RunOutcome::Completed);
        const std::vector<std::string> log = run.LogLines();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0] == "＜拡張モード＞", extended);
        EXPECT_EQ(log[extended ? 1 : 0].rfind("メールフォルダ(", 0), 0u);
    }
}

}  // namespace
}  // namespace mervola

namespace mervola {
namespace {

// Mails without attachments never move the bar; a completed run still ends full.
TEST(RunExtraction, TheProgressBarIsFullWhenTheRunCompletes) {
    MailRun run;
    for (const char* n : {"a.eml", "b.eml", "c.eml"}) AddPlainMail(run, n);
    run.Start();
    ASSERT_EQ(run.form.last_run.outcome, RunOutcome::Completed);
    EXPECT_EQ(run.window.ProgressMax(), 3.0f);
    EXPECT_EQ(run.window.ProgressValue(), 3.0f);
}

// A mail's lines are in the log once the mail is reported: with one worker
// before the next file is taken up; with several, whose files are named
// while the next mail is taken up, at the latest before the file after it.
// A log read during a run is whole up to there.
TEST(RunExtraction, AMailsLinesAreInTheLogOnceItIsReported) {
    class LogReadingHost final : public test::RecordingHost {
    public:
        LogReadingHost(const test::TempDir& dir, std::string log) : dir_(dir), log_(std::move(log)) {}
        std::vector<std::string> seen;
        void Yield() override {
            RecordingHost::Yield();
            seen.push_back(local_text::Decode(dir_.Read(log_)));
        }

    private:
        const test::TempDir& dir_;
        std::string log_;
    };
    for (const int jobs : {1, 3}) {
        SCOPED_TRACE(jobs);
        MailRun run;
        for (const char* name : {"a.eml", "b.eml", "c.eml"}) AddPlainMail(run, name);
        RunOptions options = run.form.ReadOptions();
        options.jobs = jobs;
        options.clock = [] { return sys::LocalTime{2024, 1, 2, 3, 4, 5}; };
        LogReadingHost host(run.dir, "抽出結果20240102030405.log");
        ASSERT_EQ(RunExtraction(options, host).outcome, RunOutcome::Completed);
        // The log after each of the mails.
        std::vector<std::string> after = {"メールフォルダ(" + run.dir.Path() + ")->出力フォルダ(" +
                                          run.OutFolder() + ")\r\n＜抽出開始＞\r\n"};
        for (const char* mail : {"a", "b", "c"})
            after.push_back(after.back() + mail + ".eml(content-type情報なし)\r\n");
        ASSERT_GE(host.seen.size(), 3u);
        for (std::size_t m = 1; m <= 3; ++m) {
            SCOPED_TRACE(m);
            if (jobs == 1) {
                EXPECT_EQ(host.seen[m - 1], after[m]);
            } else {
                EXPECT_TRUE(host.seen[m - 1] == after[m] || host.seen[m - 1] == after[m - 1])
                    << host.seen[m - 1];
            }
        }
    }
}

}  // namespace
}  // namespace mervola

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace mervola {
namespace {

// An entry whose kind cannot be read (a link to nothing) is reported in its
// place, like a mail that cannot be opened, never passed over in silence.
TEST(RunExtraction, AnEntryThatCannotBeReadIsReportedInItsPlace) {
    MailRun run;
    AddPlainMail(run, "a.eml");
    AddPlainMail(run, "c.eml");
    std::filesystem::create_symlink(run.dir.Join("nowhere"), sys::ToFsPath(run.dir.Join("b.eml")));
    run.Start();
    EXPECT_EQ(run.MailLines(), (std::vector<std::string>{"a.eml(content-type情報なし)",
                                                         "b.eml(不明エラー)*2",
                                                         "c.eml(content-type情報なし)"}));
    EXPECT_EQ(run.window.List().back(), Summary(3, 0));
}

// A mail folder the user may not read says so with the OS's reason.
TEST(RunExtraction, AFolderThatCannotBeReadSaysWhy) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    MailRun run;
    AddPlainMail(run, "a.eml");
    ::chmod(run.dir.Path().c_str(), 0300);
    run.Start();
    ::chmod(run.dir.Path().c_str(), 0700);
    ASSERT_EQ(run.window.boxes.size(), 1u);
    EXPECT_EQ(run.window.boxes[0].text.rfind("メールフォルダを読み込めません。\r" + run.dir.Path() + "\r", 0), 0u)
        << run.window.boxes[0].text;
    EXPECT_EQ(run.form.last_run.outcome, RunOutcome::NotStarted);
}

}  // namespace
}  // namespace mervola
#endif

#include <algorithm>

namespace mervola {
namespace {

// A log is never written over: a run takes the next free name in the same
// style, and a file planted at the log's name is left as it was. The run's
// clock stands still, so that the names clash whenever the test runs.
TEST(RunExtraction, ALogIsNeverWrittenOver) {
    MailRun run;
    AddPlainMail(run, "a.eml");
    const std::string stamp = "抽出結果20240102030405";
    std::vector<std::string> planted = {stamp + ".log", stamp + "(2).log"};
    for (const std::string& n : planted) run.dir.Write(n, "an earlier log");
    const std::string link = stamp + "(1).log";
#ifndef _WIN32
    // A link planted at the next free name, pointing out of the folder, is not followed.
    test::TempDir outside;
    std::filesystem::create_symlink(sys::ToFsPath(outside.Join("victim")), sys::ToFsPath(run.dir.Join(link)));
#else
    run.dir.Write(link, "an earlier log");
    planted.push_back(link);
#endif
    test::RecordingHost host;
    RunOptions options = run.form.ReadOptions();
    options.clock = [] { return sys::LocalTime{2024, 1, 2, 3, 4, 5}; };
    EXPECT_EQ(RunExtraction(options, host).outcome, RunOutcome::Completed);
    for (const std::string& n : planted) EXPECT_EQ(run.dir.Read(n), "an earlier log") << n;
#ifndef _WIN32
    EXPECT_FALSE(outside.Exists("victim"));
#endif
    std::vector<std::string> logs;
    for (const std::string& n : run.dir.Names())
        if (n.rfind("抽出結果", 0) == 0) logs.push_back(n);
    const std::vector<std::string> expected = {stamp + "(1).log", stamp + "(2).log", stamp + "(3).log", stamp + ".log"};
    EXPECT_EQ(logs, expected);
    EXPECT_NE(local_text::Decode(run.dir.Read(stamp + "(3).log")).find("＜抽出終了＞"), std::string::npos);
}

}  // namespace
}  // namespace mervola

#ifndef _WIN32
#include <sys/stat.h>

#include <csignal>
#include <memory>

#include "platform/Folder.h"
#include "run/DiskOutputFolder.h"
#include "tests/support/ChildProcess.h"

namespace mervola {
namespace {

// A pipe named like a mail never hangs the run: it is reported like a mail
// that cannot be opened, and the next mail is read.
TEST(RunExtraction, APipeNamedLikeAMailIsReportedAndPassed) {
    MailRun run;
    AddPlainMail(run, "c.eml");
    ASSERT_EQ(::mkfifo(run.dir.Join("b.eml").c_str(), 0600), 0);
    run.Start();
    EXPECT_EQ(run.MailLines(), (std::vector<std::string>{"b.eml(不明エラー)*" + std::to_string(ENOTSUP),
                                                         "c.eml(content-type情報なし)"}));
}

// A run killed while it wrote leaves files under temporary names (more were
// open at once than are kept unnamed); the next run into that output folder
// removes them, and the folder holds only that run's attachments.
TEST(RunExtraction, WhatAKilledRunLeftIsRemovedByTheNextRun) {
    MailRun run;
    run.AddMail("a.eml", {"Content-Type: multipart/mixed; boundary=b1", "", "--b1",
                          "Content-Type: x/y; name=x.bin", "Content-Transfer-Encoding: base64", "", "QUJD", "--b1--"});
    const std::string out = run.OutFolder();
    ASSERT_NO_THROW(folder::CreateFolder(out));
    const int killed = test::InChild([&] {
        DiskOutputFolder output(out);
        std::vector<std::unique_ptr<PartFile>> files;
        for (int i = 0; i < 300; ++i) {
            files.push_back(output.Begin());
            files.back()->Write("cut", 3);
        }
        ::raise(SIGKILL);  // no destructor runs
        return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(killed));
    ASSERT_FALSE(run.dir.Names("outemlMT").empty()) << "the killed run left nothing to remove";
    run.window.answers = {Answer::Yes};  // the output folder exists
    run.Start();
    EXPECT_EQ(run.form.last_run.outcome, RunOutcome::Completed);
    EXPECT_EQ(run.dir.Names("outemlMT"), std::vector<std::string>{"a_x.bin"});
    EXPECT_EQ(run.dir.Read("outemlMT/a_x.bin"), "ABC");
}

}  // namespace
}  // namespace mervola
#endif
