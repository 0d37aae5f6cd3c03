// Several mails at once give exactly what one mail after another gives: the
// same log, list lines, boxes, status texts, output names and bytes, counts,
// also where names collide across mails, fall back or run out, and when the
// run is stopped in the middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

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
    for (int i = 0; i < 300; ++i) many.push_back({"name=p" + std::to_string(i % 7) + ".txt", "x" + std::to_string(i)});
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
    std::function<void(const PartResult&)> before_part;  // called first for every part

    void Report(const std::string& message, ReportCode code) override {
        events.push_back(message + " #" + std::to_string(code));
    }
    ReportCode Part(PartResult&& part) override {
        if (before_part) before_part(part);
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

// The output folder on disk, watched: how many of its files are alive at
// most (begun by a worker and not yet handed to the commit and dropped),
// which is what the scanner holds ahead of the commit; and a part whose
// bytes begin with "boom" fails its write as nothing in the scan expects
// (memory running out).
class WatchedOutput final : public OutputFolder {
public:
    explicit WatchedOutput(OutputFolder& disk) : disk_(disk) {}

    std::unique_ptr<PartFile> Begin() override {
        auto file = std::make_unique<File>(*this, disk_.Begin());
        std::lock_guard lock(mutex_);
        ++begun_;
        most_alive_ = std::max(most_alive_, ++alive_);
        return file;
    }
    void Name(PartFile& file, const std::string& name) override { disk_.Name(Disk(file), name); }
    void Discard(PartFile& file) noexcept override { disk_.Discard(Disk(file)); }
    void Cancel() noexcept override { disk_.Cancel(); }

    int MostAlive() {
        std::lock_guard lock(mutex_);
        return most_alive_;
    }
    // Returns once no file was begun for a while: the workers wait, or are done.
    void WaitForTheWorkers() {
        for (int before = -1;;) {
            {
                std::lock_guard lock(mutex_);
                if (begun_ == before) return;
                before = begun_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

private:
    class File final : public PartFile {
    public:
        File(WatchedOutput& owner, std::unique_ptr<PartFile> disk) : owner_(owner), disk(std::move(disk)) {}
        ~File() override {
            std::lock_guard lock(owner_.mutex_);
            --owner_.alive_;
        }
        void Write(const char* data, std::size_t size) override {
            if (head_.size() < 4) {
                head_.append(data, std::min(size, 4 - head_.size()));
                if (head_ == "boom") throw std::bad_alloc();
            }
            disk->Write(data, size);
        }
        void Close() override { disk->Close(); }
        void CloseQuietly() noexcept override { disk->CloseQuietly(); }

        WatchedOutput& owner_;
        std::unique_ptr<PartFile> disk;

    private:
        std::string head_;  // the first bytes written
    };
    static PartFile& Disk(PartFile& file) { return *static_cast<File&>(file).disk; }

    OutputFolder& disk_;
    std::mutex mutex_;
    int begun_ = 0;
    int alive_ = 0;
    int most_alive_ = 0;
};

std::vector<MailJob> JobsOf(const test::TempDir& dir) {
    std::vector<MailJob> jobs;
    for (const std::string& name : dir.Names()) {
        const bool mail = name.size() > 4 && name.substr(name.size() - 4) == ".eml";
        jobs.push_back({name, mail, mail ? name.substr(0, name.size() - 4) : "", 0});
    }
    return jobs;
}

// What the mails of dir hand over to their commits through scanner, made by
// make(output); after a failure that ends the scan, the failure last.
struct Scanned {
    Lines events;
    int most_alive = 0;  // files alive at once
};

template <class Make>
Scanned ScanAll(const test::TempDir& dir, Make make, const std::function<void(NamingSink&, WatchedOutput&)>& watch = {}) {
    const std::vector<MailJob> jobs = JobsOf(dir);
    DiskOutputFolder disk(dir.Join("out"));
    WatchedOutput output(disk);
    NamingSink sink(output, dir);
    if (watch) watch(sink, output);
    {
        const std::unique_ptr<MailScanner> scanner = make(jobs, output);
        try {
            for (std::size_t i = 0; i < jobs.size(); ++i) {
                if (jobs[i].is_mail) scanner->Commit(i, sink);
            }
        } catch (const std::bad_alloc&) {
            sink.events.push_back("out of memory");
        }
    }
    return {sink.events, output.MostAlive()};
}

auto Inline(const test::TempDir& dir) {
    return [&dir](const std::vector<MailJob>& jobs, OutputFolder& out) -> std::unique_ptr<MailScanner> {
        return std::make_unique<InlineScanner>(jobs, dir.Path(), out, ScanOptions::Extended());
    };
}

auto Parallel(const test::TempDir& dir, RunHost& host, int workers, HoldLimits limits = {}) {
    return [&dir, &host, workers, limits](const std::vector<MailJob>& jobs,
                                          OutputFolder& out) -> std::unique_ptr<MailScanner> {
        return std::make_unique<ParallelScanner>(jobs, dir.Path(), out, ScanOptions::Extended(), host, workers, limits);
    };
}

// Buffers far smaller than one mail's events: the workers wait for the commit
// to drain them, and every mail still hands over all it found, in order. The
// commit stops at the first part of the mail of 300 parts until the workers
// wait: they hold back all but a few dozen of its files, and of the others'.
TEST(ParallelRun, TightBuffersHoldNothingBack) {
    test::TempDir dir;
    WriteFolder(dir);
    dir.Write("out/.keep", "");
    const Scanned one = ScanAll(dir, Inline(dir));
    ASSERT_GT(one.events.size(), 300u);
    test::RecordingHost host;
    for (const HoldLimits limits : {HoldLimits{1, 1}, HoldLimits{4096, 16384}}) {
        SCOPED_TRACE(limits.per_mail);
        bool held = false;
        const Scanned several = ScanAll(dir, Parallel(dir, host, 4, limits), [&](NamingSink& sink, WatchedOutput& out) {
            sink.before_part = [&](const PartResult& part) {
                if (held || part.head.rfind("many.eml", 0) != 0) return;
                held = true;
                out.WaitForTheWorkers();
            };
        });
        EXPECT_TRUE(held);
        EXPECT_EQ(several.events, one.events);
        EXPECT_LT(several.most_alive, 100);
    }
}

// A failure that no handler of the scan takes, inside a worker, ends the scan
// at the mail it happened in, after what that mail handed over before it: as
// it does with one worker, on the run's thread.
TEST(ParallelRun, AnUnexpectedFailureInAWorkerEndsTheScanAsWithOneWorker) {
    test::TempDir dir;
    const auto part = [](const std::string& name, const std::string& body) {
        return std::pair<std::string, std::string>{"Content-Type: x/y; name=" + name, body};
    };
    dir.Write("a.eml", test::CrLf(Multipart({part("a.bin", "first"), part("b.bin", "second")})));
    dir.Write("fault.eml", test::CrLf(Multipart({part("before.bin", "fine"), part("boom.bin", "boom"),
                                                 part("after.bin", "never")})));
    for (int i = 0; i < 20; ++i) dir.Write("z" + std::to_string(i) + ".eml", test::CrLf(Multipart({part("z.txt", "z")})));
    dir.Write("out/.keep", "");
    const Scanned one = ScanAll(dir, Inline(dir));
    // (the entity parser reports an end mark on the mail's last line too)
    EXPECT_EQ(one.events, (Lines{"a.eml(0000003)->[a.bin]ok! #0 first", "a.eml(0000008)->[b.bin]ok! #1 second",
                                 "a.eml(0000013)->end mark #4", "fault.eml(0000003)->[before.bin]ok! #0 fine",
                                 "out of memory"}));
    test::RecordingHost host;
    for (const int workers : {2, 4}) {
        SCOPED_TRACE(workers);
        EXPECT_EQ(ScanAll(dir, Parallel(dir, host, workers)).events, one.events);
    }
}

// A run of dir's mails with jobs workers: what a user sees of it (the log
// past its first line, which names the folder; a folder among the output
// files as "folder"). overwrite: an output folder that exists is written
// into. stop_after_yields: as RecordingHost's, the stop confirmed.
auto RunFolder(const test::TempDir& dir, int jobs, bool overwrite = false, int stop_after_yields = 0) {
    RunOptions options;
    options.mail_folder = dir.Path();
    options.extension = "eml";
    options.report_level = 2;
    options.jobs = jobs;
    test::RecordingHost host;
    if (overwrite) host.answers.push_back(Answer::Yes);
    host.stop_after_yields = stop_after_yields;
    if (stop_after_yields != 0) host.answers.push_back(Answer::Yes);
    const RunResult r = RunExtraction(options, host);
    std::string log;
    for (const std::string& name : dir.Names())
        if (name.rfind("抽出結果", 0) == 0) log = local_text::Decode(dir.Read(name));
    std::map<std::string, std::string> files;
    for (const std::string& name : dir.Names("outemlMT")) {
        const std::string path = "outemlMT/" + name;
        files[name] = std::filesystem::is_directory(dir.Join(path)) ? "folder" : dir.Read(path);
    }
    return std::make_tuple(r.outcome, r.mail_count, r.extract_count, r.error_lines,
                           log.substr(std::min(log.find('\n'), log.size())), host.list, files);
}

// Names the file system refuses (longer than a name may be), in more mails
// than the workers' window holds, beside names that collide across mails:
// each falls back to the same untitled name, and every later name and line
// comes out as with one worker.
TEST(ParallelRun, NamesTheFileSystemRefusesFallBackAsWithOneWorker) {
    const auto run = [](int jobs) {
        test::TempDir dir;
        const std::string refused(300, 'n');
        for (int i = 0; i < 70; ++i) {
            std::vector<std::pair<std::string, std::string>> parts = {
                {"Content-Type: x/y; name=" + refused + ".bin", "long" + std::to_string(i)},
                {"Content-Type: image/gif", "g" + std::to_string(i)},
                {"Content-Type: x/y; name=same.txt", "s" + std::to_string(i)}};
            if (i % 3 == 0) std::swap(parts[0], parts[2]);
            dir.Write("r" + std::to_string(i % 10) + "_" + std::to_string(i / 10) + ".eml",
                      test::CrLf(Multipart(parts)));
        }
        const auto seen = RunFolder(dir, jobs);
        EXPECT_EQ(std::get<0>(seen), RunOutcome::Completed);
        EXPECT_EQ(std::get<2>(seen), 210);
        return seen;
    };
    const auto one = run(1);
    ASSERT_TRUE(std::get<6>(one).count("r0_0_untitled(1)")) << "the refused name fell back";
    for (const int jobs : {2, 5}) {
        SCOPED_TRACE(jobs);
        EXPECT_EQ(run(jobs), one);
    }
}

std::string MailOf(const std::vector<std::string>& headers) {
    std::vector<std::pair<std::string, std::string>> parts;
    for (std::size_t i = 0; i < headers.size(); ++i) parts.push_back({headers[i], "b" + std::to_string(i)});
    return test::CrLf(Multipart(parts));
}

// Refused names in the orders a commit that names a mail's files while it
// takes the next mail can meet: a refusal whose fallback the next mail's
// name would take, refusals in mails one after another and in the last mail,
// a fallback refused too (the mail ends there), and refusals after mails
// whose names were settled without the file system. Every file, line and
// count comes out as with one worker.
TEST(ParallelRun, RefusedNamesInEveryOrderComeOutAsWithOneWorker) {
    const std::string refused = "Content-Type: x/y; name=" + std::string(300, 'n') + ".bin";
    const auto named = [](const std::string& name) { return "Content-Type: x/y; name=" + name; };
    const std::string long_base(245, 'L');  // its parts' names and their fallback too long
    Lines exhausted;
    for (int i = 0; i < 256; ++i) exhausted.push_back(named("s.txt"));
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::vector<std::string>>> mails;
        std::string expected_file;  // one worker's run has it
    };
    const std::vector<Case> cases = {
        {"the next mail's name is the fallback",
         {{"a.eml", {named("a.bin")}},
          {"x_y.eml", {refused, named("after.bin")}},
          {"x.eml", {named("y_untitled(0)"), named("other.bin")}},
          {"z.eml", {named("z.bin")}}},
         "x_y_untitled(0)"},
        {"the mail before took the fallback's name",
         {{"p.eml", {named("q_untitled(0)")}}, {"p_q.eml", {refused, "Content-Type: image/gif"}}},
         "p_q_untitled(1)"},
        {"refusals one mail after another, and in the last",
         {{"r1.eml", {refused}}, {"r2.eml", {named("r.bin"), refused}}, {"r3.eml", {refused, refused}},
          {"r4.eml", {named("fine.bin")}}, {"r5.eml", {named("fine.bin"), refused}}},
         "r5_untitled(0)"},
        {"a refused fallback ends the mail",
         {{"k.eml", {named("k.bin")}},
          {long_base + ".eml", {named("a.bin"), named("b.bin")}},
          {"m.eml", {refused, named("m.bin")}}},
         "m_untitled(0)"},
        {"refusals after names settled without the file system",
         {{"e1.eml", {named("a:b.bin"), refused}},
          {"e2.eml", exhausted},
          {"e3.eml", {refused}},
          {"e4.eml", {named("e.bin")}}},
         "e3_untitled(0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = [&](int jobs) {
            test::TempDir dir;
            for (const auto& [name, headers] : c.mails) dir.Write(name, MailOf(headers));
            return RunFolder(dir, jobs);
        };
        const auto one = run(1);
        ASSERT_EQ(std::get<0>(one), RunOutcome::Completed);
        ASSERT_TRUE(std::get<6>(one).count(c.expected_file)) << "the refused name fell back";
        for (const int jobs : {2, 3}) {
            SCOPED_TRACE(jobs);
            EXPECT_EQ(run(jobs), one);
        }
    }
}

// Mails m100, m101, ... with the parts a.bin, b.bin and c.bin, beside an
// output folder of an earlier run: what each mail's names find there, mail
// after mail ('.' nothing, 'f' a file, 'd' a folder, which no file
// replaces). Taken names before and after free ones, in mails one after
// another; a folder after a taken name and a free one ends its mail.
void WriteOverEarlierRun(const test::TempDir& dir, int mails) {
    const std::vector<std::string> found = {"f..", ".f.", "fff", "f.d", "...", "ff.",
                                            "fff", "d..", ".fd", "..f", "fff", "fff"};
    for (int i = 0; i < mails; ++i) {
        const std::string base = "m" + std::to_string(100 + i);
        dir.Write(base + ".eml", MailOf({"Content-Type: x/y; name=a.bin", "Content-Type: x/y; name=b.bin",
                                         "Content-Type: x/y; name=c.bin"}));
        for (int p = 0; p < 3; ++p) {
            const std::string name = "outemlMT/" + base + "_" + "abc"[p] + ".bin";
            const char there = found[i % found.size()][p];
            if (there == 'f') dir.Write(name, "older");
            if (there == 'd') dir.Write(name + "/inside", "older");
        }
    }
}

// Files of an earlier run in the output folder are replaced where a run
// gives their names again, beside names that are free, and a folder of such
// a name ends its mail, as with one worker; so too when the run is stopped
// in the middle.
TEST(ParallelRun, FilesOfAnEarlierRunAreReplacedAsWithOneWorker) {
    for (const int stop : {0, 8, 23}) {
        SCOPED_TRACE(stop);
        const auto run = [&](int jobs) {
            test::TempDir dir;
            WriteOverEarlierRun(dir, 30);
            return RunFolder(dir, jobs, true, stop);
        };
        const auto one = run(1);
        ASSERT_EQ(std::get<0>(one), stop == 0 ? RunOutcome::Completed : RunOutcome::Aborted);
        const auto& files = std::get<6>(one);
        ASSERT_EQ(files.at("m100_a.bin"), "b0") << "the older file was replaced";
        ASSERT_EQ(files.at("m103_c.bin"), "folder");
        ASSERT_EQ(files.at("m103_b.bin"), "b1");
        if (stop == 0) {
            ASSERT_EQ(files.at("m129_c.bin"), "b2");
        }
        for (const int jobs : {2, 3}) {
            SCOPED_TRACE(jobs);
            EXPECT_EQ(run(jobs), one);
        }
    }
}

#ifndef _WIN32
// A log that cannot be written any more (the process's file size bound
// reached) ends the run after the mail whose line failed: the mail after it
// keeps no file, however far the workers and the naming went ahead; also
// over an earlier run's files, where the line fails in a mail whose names
// were taken and in the mail before one.
TEST(ParallelRun, ALogThatFailsEndsTheRunWhereOneWorkerEndsIt) {
    struct Case {
        bool earlier;
        int bound;  // the log's bytes past its first line, about
    };
    for (const Case c : {Case{false, 1500}, Case{true, 1500}, Case{true, 1580}, Case{true, 1660},
                         Case{true, 1740}, Case{true, 1820}}) {
        SCOPED_TRACE(testing::Message() << (c.earlier ? "over an earlier run " : "") << c.bound);
        const auto run = [&](int jobs) {
            test::TempDir dir;
            if (c.earlier) {
                WriteOverEarlierRun(dir, 40);
            } else {
                for (int i = 0; i < 40; ++i)
                    dir.Write("m" + std::to_string(100 + i) + ".eml",
                              MailOf({"Content-Type: x/y; name=a.bin", "Content-Type: x/y; name=b.bin"}));
            }
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit was {};
            ::getrlimit(RLIMIT_FSIZE, &was);
            rlimit limit = was;
            // The log's first line names the folder twice: the bound falls on one line of the mails.
            limit.rlim_cur = c.bound + 2 * dir.Path().size();
            ::setrlimit(RLIMIT_FSIZE, &limit);
            auto seen = RunFolder(dir, jobs, c.earlier);
            ::setrlimit(RLIMIT_FSIZE, &was);
            return seen;
        };
        const auto one = run(1);
        ASSERT_EQ(std::get<0>(one), RunOutcome::Failed);
        ASSERT_GT(std::get<1>(one), 4);
        ASSERT_LT(std::get<1>(one), 40) << "the run ended early";
        for (const int jobs : {2, 3}) {
            SCOPED_TRACE(jobs);
            EXPECT_EQ(run(jobs), one);
        }
    }
}
#endif

}  // namespace
}  // namespace mervola
