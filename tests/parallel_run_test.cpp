// Several mails at once give exactly what one mail after another gives: the
// same log, list lines, boxes, status texts, output names and bytes, counts,
// also where names collide across mails, fall back or run out, and when the
// run is stopped in the middle.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/Codepage.h"
#include "run/DiskOutputFolder.h"
#include "run/InlineScanner.h"
#include "run/ParallelScanner.h"
#include "run/RunExtraction.h"
#include "tests/support/Base64Text.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TempDir.h"

namespace mervola {
namespace {

using Lines = std::vector<std::string>;

Lines Multipart(const std::vector<std::pair<std::string, std::string>>& parts) {
    Lines mail = {"Content-Type: multipart/mixed; boundary=b1", ""};
    for (const auto& [header, body] : parts) {
        mail.push_back("--b1");
        mail.push_back(header);
        mail.push_back("Content-Transfer-Encoding: base64");
        mail.push_back("");
        for (const std::string& l : test::Base64Lines(body)) mail.push_back(l);
    }
    mail.push_back("--b1--");
    return mail;
}

// Mails that exercise every commit-time rule, in one folder.
void WriteFolder(const test::TempDir& dir) {
    const auto write = [&](const std::string& name, const Lines& lines) { dir.Write(name, test::CrLf(lines)); };
    write("m.eml", Multipart({{"Content-Type: image/jpeg; name=b_c.jpg", "one"}}));
    write("m_b.eml", Multipart({{"Content-Type: image/jpeg; name=c.jpg", "two"}}));
    write("case1.eml", Multipart({{"Content-Type: x/y; name=A.JPG", "upper"}}));
    write("case1_.eml", Multipart({{"Content-Type: x/y; name=a.jpg", "lower"}}));
    write("counters.eml", Multipart({{"name=a.gif", "1"}, {"name=a.gif", "2"}, {"name=a.gif", "3"}}));
    write("untitled.eml", Multipart({{"Content-Type: image/gif", "g"}, {"Content-Type: x/y; name=\"a:b\"", "bad"},
                                     {"Content-Type: image/gif", "g2"}}));
    std::vector<std::pair<std::string, std::string>> same(258, {"name=s.bin", "s"});
    write("exhausted.eml", Multipart(same));
    std::vector<std::pair<std::string, std::string>> many;
    for (int i = 0; i < 3000; ++i) many.push_back({"name=p" + std::to_string(i % 7) + ".txt", "x" + std::to_string(i)});
    write("many.eml", Multipart(many));
    write("big.eml", Multipart({{"name=big.bin", test::NoiseBytes(3 << 20)}}));
    write("single.eml", {"Content-Type: application/pdf", "Content-Transfer-Encoding: base64", "", "QUJD"});
    write("plain.eml", {"Subject: nothing", "", "text"});
    write("cut.eml", {"Content-Type: multipart/mixed; boundary=b1", "", "--b1", "name=cut.bin", "Content-Transfer-Encoding: base64", "", "QUJD"});
    write("notes.txt", {"not a mail"});
    // What the extended mode takes besides: quoted-printable, uuencode, an attached message.
    write("qp.eml", {"Content-Type: multipart/mixed; boundary=b1", "", "--b1",
                     "Content-Type: text/plain; name=q.txt", "Content-Transfer-Encoding: quoted-printable", "",
                     "caf=C3=A9 =", "au lait", "--b1--"});
    write("uu.eml", {"Subject: uu", "", "begin 644 u.txt", "#86)C", "`", "end"});
    write("fwd.eml", {"Content-Type: multipart/mixed; boundary=b1", "", "--b1", "Content-Type: message/rfc822", "",
                      "Content-Type: multipart/mixed; boundary=b2", "", "--b2", "Content-Type: x/y; name=inner.bin",
                      "Content-Transfer-Encoding: base64", "", "QUJD", "--b2--", "--b1--"});
    for (int i = 0; i < 40; ++i) write("z" + std::to_string(i) + ".eml", Multipart({{"name=z.txt", std::to_string(i)}}));
}

struct Seen {
    RunOutcome outcome;
    std::int64_t mails, extracted, errors;
    Lines list, list_files, boxes, statuses;
    std::int64_t progress;
    std::string log;
    std::map<std::string, std::string> files;
    bool operator==(const Seen&) const = default;
};

Seen RunWith(int jobs, bool rule_mt, int stop_after_yields, bool extended = false) {
    test::TempDir dir;
    WriteFolder(dir);
    RunOptions options;
    options.mail_folder = dir.Path();
    options.extension = "eml";
    options.rule_mt = rule_mt;
    options.report_level = 2;
    options.check_percent = 50;
    options.jobs = jobs;
    options.extended = extended;
    test::RecordingHost host;
    host.stop_after_yields = stop_after_yields;
    host.answers = {Answer::Yes};
    const RunResult r = RunExtraction(options, host);
    Seen seen{r.outcome, r.mail_count, r.extract_count, r.error_lines, host.list, {}, host.boxes,
              host.statuses, host.progress, {}, {}};
    // Paths differ between the two folders; the rest must not.
    const auto local = [&](std::string text) {
        for (std::size_t p; (p = text.find(dir.Path())) != std::string::npos;) text.replace(p, dir.Path().size(), "DIR");
        return text;
    };
    for (const std::string& f : host.list_files) seen.list_files.push_back(local(f));
    for (const std::string& name : dir.Names()) {
        if (name.rfind("抽出結果", 0) == 0) seen.log = local(local_text::Decode(dir.Read(name)));
    }
    const std::string out = std::string("outeml") + (rule_mt ? "MT" : "TM");
    for (const std::string& name : dir.Names(out)) seen.files[name] = dir.Read(out + "/" + name);
    return seen;
}

TEST(ParallelRun, SeveralWorkersGiveWhatOneGives) {
    for (const bool mt : {true, false}) {
        SCOPED_TRACE(mt ? "MT" : "TM");
        const Seen one = RunWith(1, mt, 0);
        ASSERT_EQ(one.outcome, RunOutcome::Completed);
        ASSERT_GT(one.files.size(), 300u);
        for (const int jobs : {2, 4, 9}) {
            SCOPED_TRACE(jobs);
            const Seen several = RunWith(jobs, mt, 0);
            EXPECT_EQ(several.log, one.log);
            EXPECT_EQ(several.list, one.list);
            EXPECT_EQ(several.list_files, one.list_files);
            EXPECT_EQ(several.boxes, one.boxes);
            EXPECT_EQ(several.statuses, one.statuses);
            EXPECT_EQ(several.files, one.files);  // no temporary file left either
            EXPECT_TRUE(several == one);
        }
    }
}

TEST(ParallelRun, TheExtendedModeToo) {
    const Seen one = RunWith(1, true, 0, true);
    ASSERT_EQ(one.outcome, RunOutcome::Completed);
    for (const int jobs : {3, 8}) {
        SCOPED_TRACE(jobs);
        const Seen several = RunWith(jobs, true, 0, true);
        EXPECT_EQ(several.log, one.log);
        EXPECT_EQ(several.list, one.list);
        EXPECT_EQ(several.files, one.files);
        EXPECT_TRUE(several == one);
    }
    // The extended mode took what the strict one leaves.
    EXPECT_TRUE(one.files.count("qp_q.txt"));
    EXPECT_TRUE(one.files.count("uu_u.txt"));
    EXPECT_TRUE(one.files.count("fwd_inner.bin"));
}

// Stopped before the tenth file: the mails after it leave no file and no line.
TEST(ParallelRun, AStopInTheMiddleEndsWhereOneWorkerEnds) {
    const Seen one = RunWith(1, true, 9);
    ASSERT_EQ(one.outcome, RunOutcome::Aborted);
    for (const int jobs : {2, 8}) {
        SCOPED_TRACE(jobs);
        const Seen several = RunWith(jobs, true, 9);
        EXPECT_EQ(several.log, one.log);
        EXPECT_EQ(several.list, one.list);
        EXPECT_EQ(several.files, one.files);
        EXPECT_TRUE(several == one);
    }
}

// What a scanner hands each mail's commit, every file named there and read back.
class NamingSink final : public ScanSink {
public:
    NamingSink(OutputFolder& output, const test::TempDir& dir) : output_(output), dir_(dir) {}
    Lines events;

    void Report(const std::string& message, ReportCode code) override {
        events.push_back(message + " #" + std::to_string(code));
    }
    ReportCode Part(PartResult&& part) override {
        std::string bytes;
        if (part.file) {
            const std::string name = "f" + std::to_string(events.size());
            output_.Name(*part.file, name);
            bytes = dir_.Read("out/" + name);
        }
        events.push_back(part.head + "[" + part.name + part.extension + "]" + part.ending + " #" +
                         std::to_string(part.code) + " " + bytes);
        return part.code;
    }
    void Notice(const std::string& text) override { events.push_back("notice " + text); }

private:
    OutputFolder& output_;
    const test::TempDir& dir_;
};

Lines ScanAll(const test::TempDir& dir, const std::vector<MailJob>& jobs, MailScanner& scanner,
              OutputFolder& output) {
    NamingSink sink(output, dir);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (jobs[i].is_mail) scanner.Commit(i, sink);
    }
    return sink.events;
}

// Buffers far smaller than one mail's events: the workers wait for the commit
// to drain them, and every mail still hands over all it found, in order.
TEST(ParallelRun, TightBuffersHoldNothingBack) {
    test::TempDir dir;
    WriteFolder(dir);
    std::vector<MailJob> jobs;
    for (const std::string& name : dir.Names()) {
        const bool mail = name.size() > 4 && name.substr(name.size() - 4) == ".eml";
        jobs.push_back({name, mail, mail ? name.substr(0, name.size() - 4) : "", 0});
    }
    dir.Write("out/.keep", "");
    const auto scan = [&](auto make) {
        DiskOutputFolder output(dir.Join("out"));
        const auto scanner = make(output);
        return ScanAll(dir, jobs, *scanner, output);
    };
    const ScanOptions options{true};
    const Lines one = scan([&](OutputFolder& out) {
        return std::make_unique<InlineScanner>(jobs, dir.Path(), out, options);
    });
    ASSERT_GT(one.size(), 3000u);
    test::RecordingHost host;
    for (const HoldLimits limits :
         {HoldLimits{1, 1}, HoldLimits{4096, 16384}}) {
        SCOPED_TRACE(limits.per_mail);
        const Lines several = scan([&](OutputFolder& out) {
            return std::make_unique<ParallelScanner>(jobs, dir.Path(), out, options, host, 4, limits);
        });
        EXPECT_EQ(several, one);
    }
}

}  // namespace
}  // namespace mervola
