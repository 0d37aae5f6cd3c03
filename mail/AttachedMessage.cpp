#include "mail/AttachedMessage.h"

#include <memory>

#include "mail/DecodeBodyExtended.h"
#include "mail/WritePart.h"
#include "text/TextUtil.h"

namespace mervola {

namespace {

// Holds the decoded message in memory until it grows past the bound, then
// moves it into a new file of the output folder and goes on there.
class SpillFile final : public PartFile {
public:
    SpillFile(OutputFolder& output, std::size_t bound) : output_(output), bound_(bound) {}

    void Write(const char* data, std::size_t size) override {
        if (!file_ && held_.size() + size > bound_) {
            file_ = output_.Begin();
            file_->Write(held_.data(), held_.size());
            std::string().swap(held_);
        }
        if (file_) {
            file_->Write(data, size);
        } else {
            held_.append(data, size);
        }
    }
    void Close() override {
        if (file_) file_->Close();
    }
    void CloseQuietly() noexcept override {
        if (file_) file_->CloseQuietly();
    }

    const std::string& Held() const { return held_; }
    std::unique_ptr<PartFile> TakeFile() { return std::move(file_); }

private:
    OutputFolder& output_;
    std::size_t bound_;
    std::string held_;
    std::unique_ptr<PartFile> file_;
};

}  // namespace

bool IsAttachedMessage(const std::string& type) { return EqualsNoCase(type, "message/rfc822"); }

ExtendedPartEnd TakeAttachedMessage(ScanContext& ctx, const Entity& e, std::size_t bound) {
    const std::string head = ctx.report_msg;
    if (ctx.depth >= 3) {
        // Its own boundary would need a fifth level.
        ctx.report_msg += "over new boundary!";
        return {code::kBoundaryOverflow, false};
    }
    SpillFile spill(ctx.output, bound);
    BodyEnding end{code::kUnexpected, {}};
    try {
        end = DecodeBase64Extended(ctx, spill, ctx.boundaries[ctx.depth]);
    } catch (const Failure& e) {
        spill.CloseQuietly();
        PartResult part;
        part.head = head;
        part.untitled = true;
        part.extension = ".eml";
        part.file = spill.TakeFile();
        if (!part.file) {
            ctx.report_msg += "(不明エラー)*" + std::to_string(e.Number());
            return {code::kUnexpected, false};
        }
        part.ending = "(不明エラー)*" + std::to_string(e.Number());
        part.code = code::kUnexpected;
        return {ctx.sink.Part(std::move(part)), true};
    }
    if (std::unique_ptr<PartFile> file = spill.TakeFile()) {
        PartResult part;
        part.head = head;
        NamePart(part, e.name, e.type);
        if (part.untitled) part.extension = ".eml";
        part.file = std::move(file);
        part.ending = std::move(end.text);
        part.code = end.code;
        return {ctx.sink.Part(std::move(part)), true};
    }
    // A mail of its own: the same folder, names and report, its lines counted
    // from 1 after the part's head, its levels below the part's.
    MailReader reader;
    MemorySource source(spill.Held());
    ScanContext inner(reader, ctx.output, ctx.sink);
    inner.options = ctx.options;
    inner.boundaries = ctx.boundaries;
    inner.depth = ctx.depth + 1;
    inner.report_msg = head;
    reader.Open(source);
    // A cut body is said first; what it holds is still walked.
    if (end.code == code::kBodyUnterminated) ctx.sink.Report(head + end.text, end.code);
    try {
        ScanMailExtended(inner);
    } catch (const Failure& f) {
        ctx.sink.Report(head + "(不明エラー)*" + std::to_string(f.Number()), code::kUnexpected);
        return {code::kUnexpected, true};
    }
    return {end.code, true};
}

}  // namespace mervola
