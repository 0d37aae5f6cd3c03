// mervola-cli: its arguments, exit statuses and what it prints.
#include <gtest/gtest.h>

#include <csignal>

#include "platform/Codepage.h"
#include "frontends/console/CliMain.h"
#include "frontends/console/CliOptions.h"
#include "frontends/console/ConsoleHost.h"
#include "run/RunExtraction.h"
#include "tests/support/TempDir.h"

namespace mervola {
namespace {

TEST(CliOptions, ParsesValidCommandLines) {
    const auto o = ParseCliOptions({"--ext", "txt", "--rule", "TM", "--report", "2", "--check", "0",
                                    "--yes", "mails"});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->extension, "txt");
    EXPECT_EQ(o->rule, "TM");
    EXPECT_EQ(o->report_level, 2);
    EXPECT_EQ(o->check_percent, 0);
    EXPECT_TRUE(o->assume_yes);
    EXPECT_EQ(o->folder, "mails");

    const auto d = ParseCliOptions({"mails"});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->extension, "eml");
    EXPECT_EQ(d->rule, "MT");
    EXPECT_EQ(d->report_level, 1);
    EXPECT_EQ(d->check_percent, 50);
    EXPECT_FALSE(d->assume_yes);

    const auto dash = ParseCliOptions({"--", "-odd folder"});
    ASSERT_TRUE(dash);
    EXPECT_EQ(dash->folder, "-odd folder");
}

TEST(CliOptions, RejectsBadCommandLines) {
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--ext", "EML", "m"},
        {"--rule", "mt", "m"},
        {"--report", "3", "m"},
        {"--check", "55", "m"},
        {"--ext"},
        {"--unknown", "m"},
        {"a", "b"},
    };
    for (const auto& args : bad) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        EXPECT_FALSE(ParseCliOptions(args)) << joined;
    }
}

TEST(Cli, ExitStatusSaysHowTheRunEnded) {
    test::TempDir dir;
    dir.Write("a.eml", test::CrLf({"Subject: x", "", "body"}));
    const std::string folder = dir.Path();

    EXPECT_EQ(RunCli({"--report", "9", folder}), kExitUsage);
    EXPECT_EQ(RunCli({dir.Join("no such folder")}), kExitNotStarted);

    testing::internal::CaptureStdout();
    EXPECT_EQ(RunCli({"--report", "2", folder}), kExitCompleted);
    const std::string out = testing::internal::GetCapturedStdout();
    // redirected output is in the platform's text encoding (CP932 on Windows)
    EXPECT_EQ(out, local_text::Encode("a.eml(content-type情報なし)\n対象ファイル1個から0個のファイルを抽出しました\n"));

    // the output folder exists now: without --yes nothing changes
    const std::vector<std::string> before = dir.Names();
    EXPECT_EQ(RunCli({folder}), kExitNotStarted);
    EXPECT_EQ(dir.Names(), before);
    EXPECT_EQ(RunCli({"--yes", folder}), kExitCompleted);
}

TEST(Cli, InterruptStopsTheRunBeforeTheNextFile) {
    test::TempDir dir;
    for (const char* n : {"a.eml", "b.eml"}) dir.Write(n, test::CrLf({"Subject: x", "", "body"}));
    ConsoleHost host(false);
    RunOptions options;
    options.mail_folder = dir.Path();
    options.extension = "eml";
    host.CatchStopSignals();
    std::raise(SIGINT);
    testing::internal::CaptureStdout();
    const RunResult result = RunExtraction(options, host);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), local_text::Encode("処理を中断しました\n"));
    EXPECT_EQ(result.outcome, RunOutcome::Aborted);
    EXPECT_EQ(result.mail_count, 1);
    std::signal(SIGINT, SIG_DFL);
}

}  // namespace
}  // namespace mervola
