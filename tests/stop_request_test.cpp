// A stop requested while a long mail is read: confirmed, it ends the run
// there as a stop between mails does, and the mail leaves no file under a
// final name; declined, the run gives what it gives without a request.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "mail/MailReader.h"
#include "mail/OutputFolder.h"
#include "platform/Codepage.h"
#include "run/RunExtraction.h"
#include "tests/support/Base64Text.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TempDir.h"

namespace mervola {
namespace {

using Lines = std::vector<std::string>;

constexpr std::size_t kLongMail = std::size_t{4} << 20;

std::string Bytes(std::size_t n) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
    return bytes;
}

Lines PartMail(const std::string& name, const std::string& body) {
    Lines mail = {"Content-Type: multipart/mixed; boundary=b1", "", "--b1",
                  "Content-Type: application/octet-stream; name=" + name,
                  "Content-Transfer-Encoding: base64", ""};
    for (const std::string& l : test::Base64Lines(body)) mail.push_back(l);
    mail.push_back("--b1--");
    return mail;
}

// A mail that is long to read in its body, or in its header before any part.
Lines LongBody() { return PartMail("big.bin", Bytes(kLongMail)); }
Lines LongHeader() {
    Lines mail(kLongMail / 64, "X-Pad: " + std::string(56, 'p'));
    const Lines part = PartMail("late.bin", "late");
    mail.insert(mail.end(), part.begin(), part.end());
    return mail;
}

// The stop is requested the first time the run keeps the host alive: inside
// the long mail, which comes first in the folder.
class StopOnceHost final : public test::RecordingHost {
public:
    bool request = true;
    void KeepAlive() override { Request(); }
    bool TakeStopRequest() override { return std::exchange(stop_, false); }

private:
    void Request() {
        if (request && !requested_) requested_ = stop_ = true;
    }
    bool stop_ = false;
    bool requested_ = false;
};

struct Seen {
    RunResult result;
    Lines list, boxes;
    std::string log;
    Lines files;  // of the output folder, temporary ones too
    std::size_t big_size = 0;
};

Seen RunOver(const Lines& long_mail, int jobs, bool extended, bool request, Answer answer) {
    test::TempDir dir;
    // "big" comes before the log and the output folder, "next" after it.
    dir.Write("big.eml", test::CrLf(long_mail));
    dir.Write("next.eml", test::CrLf(PartMail("next.txt", "next")));
    RunOptions options;
    options.mail_folder = dir.Path();
    options.extension = "eml";
    options.report_level = 2;
    options.jobs = jobs;
    options.extended = extended;
    StopOnceHost host;
    host.request = request;
    host.answers = {answer};
    Seen seen{RunExtraction(options, host), host.list, host.boxes, {}, {}};
    const auto local = [&](std::string text) {
        for (std::size_t p; (p = text.find(dir.Path())) != std::string::npos;) text.replace(p, dir.Path().size(), "DIR");
        return text;
    };
    for (std::string& line : seen.list) line = local(line);
    for (const std::string& name : dir.Names()) {
        if (name.rfind("抽出結果", 0) == 0) seen.log = local(local_text::Decode(dir.Read(name)));
    }
    seen.files = dir.Names("outemlMT");
    for (const std::string& name : seen.files) {
        if (name.find("big") != std::string::npos) seen.big_size = dir.Read("outemlMT/" + name).size();
    }
    return seen;
}

Lines LogLines(const std::string& log) {
    Lines lines;
    std::size_t start = 0;
    for (std::size_t end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(log.substr(start, end - start));
    return lines;
}

TEST(StopRequest, LookedAtWhileALongMailIsRead) {
    const struct {
        const char* what;
        Lines (*mail)();
        // What the long mail gives when read to its end: the extended mode
        // bounds a header, and so takes nothing of the long one.
        Lines strict_files, extended_files;
    } kMails[] = {{"long body", LongBody, {"big_big.bin", "next_next.txt"}, {"big_big.bin", "next_next.txt"}},
                  {"long header", LongHeader, {"big_late.bin", "next_next.txt"}, {"next_next.txt"}}};
    for (const auto& m : kMails) {
        const Lines mail = m.mail();
        for (const bool extended : {false, true}) {
            for (const int jobs : {1, 4}) {
                SCOPED_TRACE(std::string(m.what) + (extended ? " extended" : " strict") + " jobs " +
                             std::to_string(jobs));
                const Seen plain = RunOver(mail, jobs, extended, false, Answer::No);
                ASSERT_EQ(plain.result.outcome, RunOutcome::Completed);
                ASSERT_EQ(plain.files, extended ? m.extended_files : m.strict_files);
                if (m.mail == LongBody) {
                    EXPECT_EQ(plain.big_size, kLongMail);
                }

                const Seen stopped = RunOver(mail, jobs, extended, true, Answer::Yes);
                EXPECT_EQ(stopped.result.outcome, RunOutcome::Aborted);
                EXPECT_EQ(stopped.result.mail_count, 1);
                EXPECT_EQ(stopped.result.extract_count, 0);
                const Lines log = LogLines(stopped.log);
                ASSERT_GE(log.size(), 3u);
                // Nothing of the long mail is logged, and the next mail is never read.
                EXPECT_EQ(Lines(log.end() - 3, log.end()),
                          (Lines{"＜抽出開始＞", "＜中断＞", "処理を中断しました"}));
                EXPECT_TRUE(stopped.files.empty()) << stopped.files.front();
                EXPECT_EQ(stopped.boxes, Lines{"処理を中断しますか"});
                ASSERT_FALSE(stopped.list.empty());
                EXPECT_NE(stopped.list.back().find("処理を中断しました"), std::string::npos);

                const Seen declined = RunOver(mail, jobs, extended, true, Answer::No);
                EXPECT_EQ(declined.result.outcome, RunOutcome::Completed);
                EXPECT_EQ(declined.log, plain.log);
                EXPECT_EQ(declined.list, plain.list);
                EXPECT_EQ(declined.files, plain.files);
                EXPECT_EQ(declined.big_size, plain.big_size);
                Lines asked = {"処理を中断しますか"};
                asked.insert(asked.end(), plain.boxes.begin(), plain.boxes.end());
                EXPECT_EQ(declined.boxes, asked);
            }
        }
    }
}

class CountingWatch final : public ReadWatch {
public:
    int calls = 0;
    int stop_at = 0;  // throws ScanCancelled at this call (0: never)
    void Watch() override {
        if (++calls == stop_at) throw ScanCancelled{};
    }
};

// The reader calls its watch once per stretch of the mail, and what the watch
// throws ends the reading there.
TEST(StopRequest, TheReaderIsWatchedEveryStretch) {
    const std::string line = std::string(99, 'x') + "\r\n";
    for (const std::size_t size : {std::size_t{100} << 10, std::size_t{3} << 20}) {
        SCOPED_TRACE(size);
        std::string bytes;
        while (bytes.size() < size) bytes += line;
        const int stretches = static_cast<int>(bytes.size() / ReadWatch::kEvery);
        MemorySource source(bytes);
        CountingWatch watch;
        MailReader reader;
        reader.SetWatch(&watch);
        reader.Open(source);
        std::string text;
        std::size_t lines = 0;
        while (reader.ReadLine(text)) ++lines;
        EXPECT_EQ(lines, bytes.size() / line.size());
        EXPECT_GE(watch.calls, stretches - 1);
        EXPECT_LE(watch.calls, stretches + 1);
    }
    std::string bytes;
    while (bytes.size() < (std::size_t{3} << 20)) bytes += line;
    MemorySource source(bytes);
    CountingWatch watch;
    watch.stop_at = 2;
    MailReader reader;
    reader.SetWatch(&watch);
    reader.Open(source);
    std::string text;
    std::size_t read = 0;
    EXPECT_THROW(
        for (;;) {
            if (!reader.ReadLine(text)) break;
            read += line.size();
        },
        ScanCancelled);
    EXPECT_GT(read, ReadWatch::kEvery);
    EXPECT_LE(read, 3 * ReadWatch::kEvery);
}

}  // namespace
}  // namespace mervola
