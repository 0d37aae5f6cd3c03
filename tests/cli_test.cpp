// mervola-cli: its arguments, exit statuses and what it prints.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "Version.h"

#include "platform/Codepage.h"
#include "frontends/console/CliMain.h"
#include "frontends/console/CliOptions.h"
#include "frontends/console/ConsoleHost.h"
#include "mail/MailReader.h"
#include "run/DiskOutputFolder.h"
#include "run/RunExtraction.h"
#include "tests/support/KeptSignals.h"
#include "tests/support/TempDir.h"

namespace mervola {
namespace {

// A run of the command line watches the stop signals and ignores SIGPIPE in
// this process: each test puts them back.
class Cli : public ::testing::Test {
    // gtest makes a new fixture object for each test, so this member is built before the body runs
    // and destroyed after it, also when an ASSERT leaves the body early.
    test::KeptSignals kept_;
};

// A plain TEST without the Cli fixture: only ParseCliOptions is called here, and no run is started
// whose signal handling would have to be undone.
TEST(CliOptions, ParsesValidCommandLines) {
    const auto o = ParseCliOptions({"--ext", "txt", "--rule", "TM", "--report", "2", "--check", "0",
                                    "--yes", "mails"});
    // ASSERT and not EXPECT, because the lines below dereference the result; going on with an
    // empty one would be undefined.
    ASSERT_TRUE(o);
    EXPECT_EQ(o->extension, "txt");
    EXPECT_EQ(o->rule, "TM");
    EXPECT_EQ(o->report_level, 2);
    EXPECT_EQ(o->check_percent, 0);
    EXPECT_TRUE(o->assume_yes);
    EXPECT_EQ(o->folder, "mails");

    // FOLDER alone is a full command line, so what the other fields hold here are the defaults.
    // Changing a default in the parser means changing it here too.
    const auto d = ParseCliOptions({"mails"});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->extension, "eml");
    EXPECT_EQ(d->rule, "MT");
    EXPECT_EQ(d->report_level, 1);
    EXPECT_EQ(d->check_percent, 50);
    EXPECT_FALSE(d->assume_yes);

    const auto jobs = ParseCliOptions({"--jobs", "3", "--extended", "mails"});
    ASSERT_TRUE(jobs);
    EXPECT_EQ(jobs->jobs, 3);
    EXPECT_TRUE(jobs->extended);
    // This reads d, the parse without options: 0 is what a missing --jobs leaves. It cannot be
    // confused with a typed value, since BadUsageNamesTheOptionOrValue expects "--jobs 0" to be
    // refused.
    EXPECT_EQ(d->jobs, 0);  // DefaultJobs()
    EXPECT_FALSE(d->extended);

    // After "--" a leading dash belongs to the folder's name. Without it a word such as "-x" is
    // reported as an unknown option, as the next test expects.
    const auto dash = ParseCliOptions({"--", "-odd folder"});
    ASSERT_TRUE(dash);
    EXPECT_EQ(dash->folder, "-odd folder");
}

// Each bad command line says in one line what is wrong, then where the usage is.
TEST_F(Cli, BadUsageNamesTheOptionOrValue) {
    // The line holds only the middle of the message; the program name before it and the usage hint
    // after it are added where it is compared. An option takes the next word as its value whatever
    // it is: in {"--jobs", "m"} the m is read as a bad number and not as FOLDER. In the last case
    // the escape character must come out as the two characters ^[ so that a terminal does not act
    // on it.
    const struct {
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {{}, "FOLDER is missing"},
        {{"--jbos", "m"}, "unknown option --jbos"},
        {{"-x", "m"}, "unknown option -x"},
        {{"--ext", "EML", "m"}, "--ext: EML is not one of eml, txt, alm"},
        {{"--rule", "mt", "m"}, "--rule: mt is not one of MT, TM"},
        {{"--report", "3", "m"}, "--report: 3 is not one of 0, 1, 2"},
        {{"--check", "55", "m"}, "--check: 55 is not one of 0, 50, 60, 70"},
        {{"m", "--ext"}, "--ext: a value is missing (eml, txt, alm)"},
        {{"a", "b"}, "a second FOLDER: b (one FOLDER only)"},
        {{"--", "a", "b"}, "a second FOLDER: b (one FOLDER only)"},
        {{"--"}, "--: FOLDER is missing after it"},
        {{"--jobs", "0", "m"}, "--jobs: 0 is not a whole number from 1 to 1024"},
        {{"--jobs", "x", "m"}, "--jobs: x is not a whole number from 1 to 1024"},
        {{"--jobs", "m"}, "--jobs: m is not a whole number from 1 to 1024"},
        {{"--rule", "\x1b[2J", "m"}, "--rule: ^[[2J is not one of MT, TM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Called before the captures start, so the text compared below is that of RunCli alone.
        EXPECT_FALSE(ParseCliOptions(c.args));
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        EXPECT_EQ(RunCli(c.args), kExitUsage);
        // Standard output must stay empty, so that a program reading it never gets an error
        // message as data.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // The whole text is compared, not searched, so one extra line or a second message fails
        // the test too.
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  local_text::Encode(std::string("mervola-cli: ") + c.line +
                                     "\n使い方は mervola-cli --help で表示します / see mervola-cli --help\n"));
    }
}

TEST_F(Cli, AFolderThatIsNotThereIsSaidSoWithTheReason) {
    test::TempDir dir;
    dir.Write("a.eml", "x");
    // Two ways of having no folder: a path where nothing exists, and a path that leads to a
    // regular file. Both must give the same message and status.
    for (const std::string& folder : {dir.Join("gone"), dir.Join("a.eml")}) {
        SCOPED_TRACE(folder);
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunCli({folder}), kExitNotStarted);
        // Decoded back from the platform's encoding, so that it can be compared with the literals
        // of this file and the offsets below count in the same bytes.
        const std::string err = local_text::Decode(testing::internal::GetCapturedStderr());
        const std::string said = "mervola-cli: " + folder + ": メールフォルダがありません / no such folder (";
        EXPECT_EQ(err.substr(0, said.size()), said) << err;
        // After the opening bracket come the reason, a closing bracket and the line end. An empty
        // reason would leave just those last two characters, so anything longer holds a reason.
        EXPECT_GT(err.size(), said.size() + 2) << "no reason given: " << err;
        // The first line end is also the last character: the message is exactly one line.
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    }
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.eml"});  // no log, no output folder
}

TEST_F(Cli, ExitStatusSaysHowTheRunEnded) {
    test::TempDir dir;
    dir.Write("a.eml", test::CrLf({"Subject: x", "", "body"}));
    const std::string folder = dir.Path();

    // One capture spans both failing runs. Their texts are compared in the tests above; here it
    // only keeps them off the test's own output.
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunCli({"--report", "9", folder}), kExitUsage);
    EXPECT_EQ(RunCli({dir.Join("no such folder")}), kExitNotStarted);
    testing::internal::GetCapturedStderr();

    testing::internal::CaptureStdout();
    // This run also creates the output folder that the second half of the test depends on, so it
    // has to come first.
    EXPECT_EQ(RunCli({"--report", "2", folder}), kExitCompleted);
    const std::string out = testing::internal::GetCapturedStdout();
    // redirected output is in the platform's text encoding (CP932 on Windows)
    EXPECT_EQ(out, local_text::Encode("a.eml(content-type情報なし)\n対象ファイル1個から0個のファイルを抽出しました\n"));

    // the output folder exists now: without --yes nothing changes, and the
    // question is followed by what --yes does
    const std::vector<std::string> before = dir.Names();
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunCli({folder}), kExitNotStarted);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              local_text::Encode("すでに同名の出力フォルダがあります。\nフォルダ内のファイルは上書されます。\n"
                                 "mervola-cli: --yes を付けると既存の出力フォルダに書き込みます / --yes "
                                 "writes into the existing output folder\n"));
    // The list of names is the same as before the refused run, so it left neither a log nor any
    // other new file in the mail folder.
    EXPECT_EQ(dir.Names(), before);
    // The same command with --yes completes, which shows that the existing folder was the only
    // obstacle.
    EXPECT_EQ(RunCli({"--yes", folder}), kExitCompleted);
}

TEST_F(Cli, AnOutputFolderAnotherRunWritesIsExitStatus1) {
    test::TempDir dir;
    dir.Write("a.eml", test::CrLf({"Subject: x", "", "body"}));
    // Writing a file into it makes the output folder exist before the lock is taken, and gives the
    // last check a known content.
    dir.Write("outemlMT/.keep", "");
    DiskOutputFolder live(dir.Join("outemlMT"));
    // The lock is taken by this same process, so the run below must be refused even though its own
    // process is the holder.
    ASSERT_TRUE(live.Lock());
    testing::internal::CaptureStderr();
    // --yes gets past the question about an existing folder; without it the status would be the
    // same, but for that reason and not for the lock.
    EXPECT_EQ(RunCli({"--yes", dir.Path()}), kExitNotStarted);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(local_text::Encode("別の抽出がこの出力フォルダに書き込み中です。")), std::string::npos) << err;
    // Only the file written above and the lock file are there: the refused run put nothing into a
    // folder that another run is writing.
    EXPECT_EQ(dir.Names("outemlMT"), (std::vector<std::string>{".keep", ".mervola.lock"}));
}

TEST_F(Cli, InterruptStopsTheRunBeforeTheNextFile) {
    test::TempDir dir;
    for (const char* n : {"a.eml", "b.eml"}) dir.Write(n, test::CrLf({"Subject: x", "", "body"}));
    // The host is built here instead of going through RunCli, so that the signal can be raised
    // after the handlers are set and before the extraction starts.
    ConsoleHost host(false);
    RunOptions options;
    options.mail_folder = dir.Path();
    options.extension = "eml";
    // Must come before the raise: with the default action SIGINT would end the whole test program.
    host.CatchStopSignals();
    // std::raise returns only after the handler has run, so the stop request is already there when
    // RunExtraction begins and the result does not depend on timing.
    std::raise(SIGINT);
    testing::internal::CaptureStdout();
    const RunResult result = RunExtraction(options, host);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), local_text::Encode("処理を中断しました\n"));
    EXPECT_EQ(result.outcome, RunOutcome::Aborted);
    // The folder holds two mails and the count ends at 1, so the run stopped without going on to
    // the second.
    EXPECT_EQ(result.mail_count, 1);
}


TEST_F(Cli, HelpAndVersionPrintAndSucceed) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunCli({"--help"}), kExitCompleted);
    const std::string help = testing::internal::GetCapturedStdout();
    EXPECT_NE(help.find("mervola-cli [--ext"), std::string::npos);
    EXPECT_NE(help.find("--jobs"), std::string::npos);
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunCli({"--version"}), kExitCompleted);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("mervola-cli ") + MERVOLA_VERSION + "\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunCli({"--bogus"}), kExitUsage);
    testing::internal::GetCapturedStderr();
}

// A mail cut short completes the run, and the exit status says that an attachment is cut.
TEST_F(Cli, AnAttachmentThatEndedWithAnErrorIsExitStatus3) {
    // The only part has no closing "--b1--", so the text ends inside the attachment. QUJD is one
    // whole group and decodes to ABC, which is why the file can be complete in bytes and still
    // count as cut.
    test::TempDir dir;
    dir.Write("a.eml", test::CrLf({"Content-Type: multipart/mixed; boundary=b1", "", "--b1", "name=a.bin",
                                   "Content-Transfer-Encoding: base64", "", "QUJD"}));
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunCli({"--check", "0", dir.Path()}), kExitErrorLines);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(dir.Read("outemlMT/a_a.bin"), "ABC");  // what was there is kept
    // The same mail with its closing boundary: the one difference between the two runs is that
    // line, so it alone accounts for the change from exit status 3 to completed.
    dir.Write("a.eml", test::CrLf({"Content-Type: multipart/mixed; boundary=b1", "", "--b1", "name=a.bin",
                                   "Content-Transfer-Encoding: base64", "", "QUJD", "--b1--"}));
    testing::internal::CaptureStdout();
    // --yes is needed now, because the first run left outemlMT behind.
    EXPECT_EQ(RunCli({"--yes", "--check", "0", dir.Path()}), kExitCompleted);
    testing::internal::GetCapturedStdout();
}

// Any log line with an error code makes a completed run exit 3, whatever
// wrote it: the walker, a part's header, a mail that could not be read.
TEST_F(Cli, AnyErrorLineOfTheLogIsExitStatus3) {
    // Boundaries b0 to b4 make five levels. Here b1 to b4 stand in plain body lines, while the
    // next mail names the same five in real part headers, so the limit is met on two different
    // paths.
    const std::vector<std::string> walker_too_deep = {
        "Content-Type: multipart/mixed; boundary=b0", "", "x boundary=b1", "x boundary=b2",
        "x boundary=b3", "x boundary=b4", "text"};
    const std::vector<std::string> part_too_deep = {
        "Content-Type: multipart/mixed; boundary=b0", "", "--b0",
        "Content-Type: multipart/mixed; boundary=b1", "", "--b1",
        "Content-Type: multipart/mixed; boundary=b2", "", "--b2",
        "Content-Type: multipart/mixed; boundary=b3", "", "--b3",
        "Content-Type: multipart/mixed; boundary=b4", "", "text"};
    // Ten characters over the reader's limit even without counting "Subject: ", so the mail fails
    // as a whole before any part of it is looked at.
    const std::vector<std::string> line_too_long = {
        "Subject: " + std::string(MailReader::kMaxLine + 10, 'x'), "", "text"};
    // The extended mode opens levels only at a multipart's header, as deep
    // as real mail nests: its limit is met further down.
    std::vector<std::string> entities_too_deep = {"Content-Type: multipart/mixed; boundary=b0", "", "--b0"};
    // Each turn adds a header, the blank line that ends it and the delimiter that opens the next
    // level. With b0 from above this nests 70 multiparts, b0 to b69.
    for (int i = 1; i < 70; ++i)
        for (const std::string& l : {"Content-Type: multipart/mixed; boundary=b" + std::to_string(i),
                                     std::string(), "--b" + std::to_string(i)})
            entities_too_deep.push_back(l);
    // The two mails are held by reference, so the vectors above must outlive this array. Strict
    // runs use the first and extended runs the second.
    const struct {
        const char* what;
        const std::vector<std::string>& mail;
        const std::vector<std::string>& extended_mail;
        const char* line;  // the end of the line with the error code
    } cases[] = {
        {"walker", walker_too_deep, entities_too_deep, "->over new boundary!"},
        {"part header", part_too_deep, entities_too_deep, "over new boundary!"},
        {"unreadable mail", line_too_long, line_too_long, "(不明エラー)*6"},
    };
    for (const bool extended : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (extended ? " extended" : " strict"));
            test::TempDir dir;
            dir.Write("a.eml", test::CrLf(extended ? c.extended_mail : c.mail));
            std::vector<std::string> args = {"--check", "0", "--report", "0"};
            if (extended) args.push_back("--extended");
            args.push_back(dir.Path());
            testing::internal::CaptureStdout();
            const int status = RunCli(args);
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(status, kExitErrorLines);
            // The log is found by the start of its name. If no file matches, this stays empty and
            // the search below fails, so a missing log cannot pass.
            std::string log;
            for (const std::string& n : dir.Names())
                if (n.rfind("抽出結果", 0) == 0) log = local_text::Decode(dir.Read(n));
            // The added line end ties the match to the end of a log line; what stands before the
            // message on that line is left open.
            EXPECT_NE(log.find(std::string(c.line) + "\r\n"), std::string::npos) << log;
        }
    }
    // A winmail.dat that is no TNEF stream is kept, and its line counts as an error.
    test::TempDir dir;
    // QUJDRA== decodes to the four bytes ABCD, too few for a TNEF header, so the part is named and
    // typed as TNEF but cannot be read as such.
    dir.Write("a.eml", test::CrLf({"Content-Type: multipart/mixed; boundary=b0", "", "--b0",
                                   "Content-Type: application/ms-tnef; name=winmail.dat",
                                   "Content-Transfer-Encoding: base64", "", "QUJDRA==", "--b0--"}));
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunCli({"--check", "0", "--report", "2", "--extended", dir.Path()}), kExitErrorLines);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("not found TNEF signature!"), std::string::npos);
    EXPECT_EQ(dir.Read("outemlMT/a_winmail.dat"), "ABCD");
}

#ifndef _WIN32
// Output that cannot be written is a failure, never a success.
TEST_F(Cli, StandardOutputThatCannotBeWrittenIsExitStatus1) {
    // /dev/full is a device that refuses each write as if the disk were full. Not every Unix-like
    // system has it, hence the skip.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    test::TempDir dir;
    dir.Write("a.eml", test::CrLf({"Subject: x", "", "body"}));
    // Text still in stdio's buffer must reach the real output first; otherwise it would be flushed
    // into /dev/full after the switch and make a write fail before the run prints anything.
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int full = ::open("/dev/full", O_WRONLY);
    // Checked before dup2, while standard output is still the real one, so a failure here can be
    // reported.
    ASSERT_GE(full, 0);
    ::dup2(full, STDOUT_FILENO);
    testing::internal::CaptureStderr();
    // The status is only stored here. It is checked once standard output is back, since gtest
    // prints its failures there.
    const int status = RunCli({"--yes", "--report", "2", dir.Path()});
    const std::string err = testing::internal::GetCapturedStderr();
    // A failed write leaves the stream's error flag set. Later tests share this stdout, and would
    // see an error that is not theirs.
    std::clearerr(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(full);
    EXPECT_EQ(status, kExitNotStarted);
    EXPECT_NE(err.find("標準出力に書き込めません。"), std::string::npos) << err;
    // The run ended as a stop does: the log is closed with its last line.
    std::string log;
    for (const std::string& n : dir.Names())
        if (n.rfind("抽出結果", 0) == 0) log = local_text::Decode(dir.Read(n));
    EXPECT_NE(log.find("＜中断＞"), std::string::npos) << log;
}
#endif

}  // namespace
}  // namespace mervola
