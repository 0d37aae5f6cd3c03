// The file-system calls a run asks of the OS, as the platform layer counts
// them: per attachment, per mail and per run, one mail after another. The
// bounds are what the Linux build makes and hold for every build, so that
// the Windows path, whose speed Wine cannot show, does no more.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/FileCalls.h"
#include "run/RunExtraction.h"
#include "tests/support/Base64Text.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TempDir.h"

namespace mervola {
namespace {

using file_calls::Kind;

// Bounds a little over what the Linux build makes (5 an attachment, 11 a mail
// and 47 a run; Windows 5, 9 and 38). An attachment: its file made (without a
// name), written, named and closed, and in the size check its entry listed
// and looked at and its length read.
constexpr std::int64_t kCallsPerAttachment = 6;
// A mail's own, its attachments apart: three listings of the mail folder each
// read its entry (and look at it where the folder keeps no kinds), it is asked
// to be read ahead (open, advice, close), opened, looked at, read to its end
// and closed, its log lines written at once and its length read.
constexpr std::int64_t kCallsPerMail = 12;
// The run's own: the folders looked at, made and held, the lock, the case
// probe, the log made and its lines, the leftovers looked for, the ends of
// the listings.
constexpr std::int64_t kCallsPerRun = 52;

constexpr std::size_t kAttachmentBytes = 3000;

std::string Describe(const file_calls::Counts& calls) {
    static const char* const kNames[file_calls::kKinds] = {
        "open", "open sequential", "read", "write", "close", "query", "change", "name", "remove", "list"};
    std::string text;
    for (std::size_t k = 0; k < file_calls::kKinds; ++k)
        text += std::string(kNames[k]) + " " + std::to_string(calls.of[k]) + ", ";
    return text + "in all " + std::to_string(calls.Total());
}

std::string AttachmentName(int part) { return "a" + std::to_string(part) + ".bin"; }
std::string AttachmentBytes(int mail, int part) {
    return test::NoiseBytes(kAttachmentBytes, static_cast<unsigned>(mail * 16 + part + 1));
}

std::string MailBase(int mail) { return "m" + std::to_string(100 + mail); }

std::string Mail(int mail, int parts) {
    std::vector<std::string> lines = {"Subject: attachments", "MIME-Version: 1.0",
                                      "Content-Type: multipart/mixed; boundary=b1", "", "--b1",
                                      "Content-Type: text/plain", "", "see the files"};
    for (int part = 0; part < parts; ++part) {
        lines.push_back("--b1");
        lines.push_back("Content-Type: application/octet-stream; name=" + AttachmentName(part));
        lines.push_back("Content-Transfer-Encoding: base64");
        lines.push_back("");
        for (const std::string& l : test::Base64Lines(AttachmentBytes(mail, part)))
            lines.push_back(l);
    }
    lines.push_back("--b1--");
    return test::CrLf(lines);
}

// The calls of one run with one worker over mails of that many attachments,
// once what the user sees of it is checked.
file_calls::Counts RunOver(int mails, int parts) {
    test::TempDir dir;
    for (int mail = 0; mail < mails; ++mail) dir.Write(MailBase(mail) + ".eml", Mail(mail, parts));
    RunOptions options;
    options.mail_folder = dir.Path();
    options.extension = "eml";
    options.jobs = 1;
    test::RecordingHost host;

    const file_calls::Counts before = file_calls::SoFar();
    const RunResult result = RunExtraction(options, host);
    const file_calls::Counts calls = file_calls::SoFar() - before;

    EXPECT_EQ(result.outcome, RunOutcome::Completed);
    EXPECT_EQ(result.mail_count, mails);
    EXPECT_EQ(result.extract_count, mails * parts);
    std::map<std::string, std::string> expected;
    for (int mail = 0; mail < mails; ++mail)
        for (int part = 0; part < parts; ++part)
            expected[MailBase(mail) + "_" + AttachmentName(part)] = AttachmentBytes(mail, part);
    std::map<std::string, std::string> found;
    for (const std::string& name : dir.Names("outemlMT")) found[name] = dir.Read("outemlMT/" + name);
    EXPECT_EQ(found.size(), expected.size());
    EXPECT_TRUE(found == expected);
    return calls;
}

std::int64_t Total(const file_calls::Counts& calls) { return static_cast<std::int64_t>(calls.Total()); }

TEST(FileCalls, ARunStaysWithinItsCallsPerAttachmentPerMailAndPerRun) {
    constexpr int kMails = 20;
    constexpr int kParts = 3;
    const file_calls::Counts base = RunOver(kMails, kParts);
    // What twice the attachments and twice the mails add tell the two apart
    // from what the run does once.
    const file_calls::Counts more_parts = RunOver(kMails, 2 * kParts);
    const file_calls::Counts more_mails = RunOver(2 * kMails, kParts);
    const std::string seen_base = Describe(base);
    const std::string seen_more_parts = Describe(more_parts);
    const std::string seen_more_mails = Describe(more_mails);
    SCOPED_TRACE("20 mails of 3: " + seen_base);
    SCOPED_TRACE("20 mails of 6: " + seen_more_parts);
    SCOPED_TRACE("40 mails of 3: " + seen_more_mails);

    const std::int64_t attachments = Total(more_parts) - Total(base);          // 60 attachments'
    const std::int64_t mails = Total(more_mails) - Total(base) - attachments;  // 20 mails' own
    const std::int64_t run = Total(base) - (Total(more_mails) - Total(base));  // the rest of one run
    // What was made, for --gtest_output=xml.
    RecordProperty("calls_for_60_attachments", std::to_string(attachments));
    RecordProperty("calls_for_20_mails", std::to_string(mails));
    RecordProperty("calls_for_the_run", std::to_string(run));
    RecordProperty("calls_20_mails_of_3", seen_base);
    RecordProperty("calls_20_mails_of_6", seen_more_parts);
    RecordProperty("calls_40_mails_of_3", seen_more_mails);
    EXPECT_LE(attachments, kMails * kParts * kCallsPerAttachment);
    EXPECT_LE(mails, kMails * kCallsPerMail);
    EXPECT_LE(run, kCallsPerRun);
#ifdef _WIN32
    // Each mail is opened once, the OS told that it is read from start to end.
    EXPECT_EQ(base[Kind::kOpenSequential], static_cast<std::uint64_t>(kMails));
#endif
}

}  // namespace
}  // namespace mervola
