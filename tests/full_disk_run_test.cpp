// A disk that fills up while several workers write: a part whose bytes were
// refused never stays under its final name and is not counted, whatever
// order the workers hit the full disk in; every file that stays is whole.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/Failure.h"
#include "run/DiskOutputFolder.h"
#include "run/MailCommit.h"
#include "run/ParallelScanner.h"
#include "tests/support/Base64Text.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TempDir.h"

namespace mervola {
namespace {

// The refusal throws this number and the log check at the end expects the same one, so a part that
// failed for another reason fails the test.
constexpr int kNoSpace = 28;

// The real output folder, refusing every write once the folder holds budget bytes.
class FillingOutput final : public OutputFolder {
public:
    // The budget is shared by all files begun here; each keeps a reference to left_, so this
    // object must outlive them.
    FillingOutput(const std::string& folder, std::int64_t budget) : disk_(folder), left_(budget) {}

    std::unique_ptr<PartFile> Begin() override {
        return std::make_unique<FillingFile>(disk_.Begin(), left_);
    }
    // The disk folder must get the file it made itself, so Name and Discard unwrap it. The casts
    // hold only for files that came from Begin above.
    void Name(PartFile& file, const std::string& name) override {
        disk_.Name(*static_cast<FillingFile&>(file).inner, name);
    }
    void Discard(PartFile& file) noexcept override {
        disk_.Discard(*static_cast<FillingFile&>(file).inner);
    }
    void Cancel() noexcept override { disk_.Cancel(); }

private:
    struct FillingFile final : PartFile {
        FillingFile(std::unique_ptr<PartFile> file, std::atomic<std::int64_t>& left)
            : inner(std::move(file)), left_(left) {}
        // The budget is charged first, so a refused write passes none of its bytes to the inner
        // file; bytes of earlier writes may already be there.
        void Write(const char* data, std::size_t size) override {
            Take(size);
            inner->Write(data, size);
        }
        char* Room(std::size_t size) override { return inner->Room(size); }
        // Bytes put straight into the buffer from Room are charged here, once their number is
        // known, so both ways of writing draw on one budget.
        void Filled(std::size_t n) override {
            Take(n);
            inner->Filled(n);
        }
        void Close() override { inner->Close(); }
        void CloseQuietly() noexcept override { inner->CloseQuietly(); }
        void Take(std::size_t n) {
            // fetch_sub returns the value before the subtraction, so check and charge are one step
            // and two workers cannot spend the same bytes. A refusal gives nothing back: with 1000
            // left, a write of 3000 throws and leaves -2000, and smaller writes are then refused
            // too.
            if (left_.fetch_sub(static_cast<std::int64_t>(n)) < static_cast<std::int64_t>(n))
                throw Failure(kNoSpace, "no space left");
        }
        std::unique_ptr<PartFile> inner;
        std::atomic<std::int64_t>& left_;
    };

    DiskOutputFolder disk_;
    std::atomic<std::int64_t> left_;
};

std::string PartBytes(int mail, int part) {
    // Whole repeats are added until 3000 bytes are reached: "mail 0 part 0;" has 14 bytes, so 215
    // repeats give 3010. The text differs for each part, so mixed-up or cut contents show.
    std::string bytes;
    while (bytes.size() < 3000) bytes += "mail " + std::to_string(mail) + " part " + std::to_string(part) + ";";
    return bytes;
}

TEST(FullDiskRun, RefusedPartsLeaveNoFileAndAreNotCounted) {
    constexpr int kMails = 60, kParts = 5;
    for (const int workers : {1, 4}) {
        SCOPED_TRACE(workers);
        test::TempDir dir;
        std::vector<MailJob> jobs;
        for (int m = 0; m < kMails; ++m) {
            std::vector<std::string> lines = {"Content-Type: multipart/mixed; boundary=b1", ""};
            for (int p = 0; p < kParts; ++p) {
                for (const char* l : {"--b1", "Content-Transfer-Encoding: base64"}) lines.push_back(l);
                lines.push_back("Content-Type: x/y; name=p" + std::to_string(p) + ".bin");
                lines.push_back("");
                for (const std::string& l : test::Base64Lines(PartBytes(m, p))) lines.push_back(l);
            }
            lines.push_back("--b1--");
            dir.Write("m" + std::to_string(m) + ".eml", test::CrLf(lines));
            jobs.push_back({"m" + std::to_string(m) + ".eml", true, "m" + std::to_string(m), 0});
        }
        dir.Write("out/.keep", "");
        RunOptions options;
        RunState st;
        test::RecordingHost host;
        Reporter reporter(host, 2, st.mail_count);
        // 60 * 5 * 3000 / 3 is 300000 bytes, while the parts need at least 900000, so some fit and
        // others must be refused.
        FillingOutput output(dir.Join("out"), kMails * kParts * 3000 / 3);
        RunContext run{options, st, reporter, host, output};
        {
            // The inner block destroys the scanner before the folder is listed and the counters
            // are read.
            ParallelScanner scanner(jobs, dir.Path(), output, ScanOptions{}, host, workers);
            for (std::size_t i = 0; i < jobs.size(); ++i) {
                ++st.mail_count;
                MailCommit commit(run, jobs[i].mail_base);
                scanner.Commit(i, commit);
            }
        }
        std::vector<std::string> files = dir.Names("out");
        std::erase(files, ".keep");
        ASSERT_GT(files.size(), 0u);
        EXPECT_LT(files.size(), static_cast<std::size_t>(kMails * kParts));
        EXPECT_EQ(st.extract_count, static_cast<std::int64_t>(files.size()));
        for (int m = 0; m < kMails; ++m) {
            for (int p = 0; p < kParts; ++p) {
                const std::string name = "m" + std::to_string(m) + "_p" + std::to_string(p) + ".bin";
                if (dir.Exists("out/" + name)) {
                    EXPECT_EQ(dir.Read("out/" + name), PartBytes(m, p)) << name;
                }
            }
        }
        // Every line names its part: an ok! one has its file, a refused one none.
        std::size_t ok = 0, refused = 0;
        for (const std::string& line : host.list) {
            if (line.find("]->") == std::string::npos) continue;  // not a part's line
            // "m3.eml(0000003)->[p1.bin]->ok!" gives "m3" up to the first dot and "p1.bin" between
            // the brackets, so the file is "m3_p1.bin".
            const std::string name = line.substr(0, line.find('.')) + "_" +
                                     line.substr(line.find('[') + 1, line.find(']') - line.find('[') - 1);
            if (line.ends_with("]->ok!")) {
                ++ok;
                EXPECT_TRUE(dir.Exists("out/" + name)) << line;
            } else {
                ASSERT_TRUE(line.ends_with("]->(不明エラー)*" + std::to_string(kNoSpace))) << line;
                ++refused;
                EXPECT_FALSE(dir.Exists("out/" + name)) << line;
            }
        }
        // With the check on each ok! line, equal counts mean that no file stays without a line
        // reporting it.
        EXPECT_EQ(ok, files.size());
        EXPECT_GT(refused, 0u);
    }
}

}  // namespace
}  // namespace mervola
