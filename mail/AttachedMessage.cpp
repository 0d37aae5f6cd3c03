#include "mail/AttachedMessage.h"

#include <memory>

#include "mail/DecodeBodyExtended.h"
#include "mail/EntityParser.h"
#include "mail/SpillFile.h"
#include "mail/WritePart.h"
#include "text/TextUtil.h"

namespace mervola {

namespace {

// A message written out whole: the part's name, or untitled as ".eml".
PartResult WrittenOut(const std::string& name, const std::string& head,
                      std::unique_ptr<PartFile> file) {
    PartResult part;
    part.head = head;
    NamePart(part, name, "message/rfc822");
    if (part.untitled) part.extension = ".eml";
    part.file = std::move(file);
    return part;
}

}  // namespace

ReportCode TakeAttachedMessage(ScanContext& ctx, const std::string& name, const std::string& head,
                               int depth) {
    SpillFile spill(ctx.output, ctx.message_room);
    BodyEnding end{code::kUnexpected, {}};
    try {
        end = DecodeBase64Extended(ctx, spill);
    } catch (const Failure& e) {
        spill.CloseQuietly();
        const std::string failure = "(不明エラー)*" + std::to_string(e.Number());
        std::unique_ptr<PartFile> file = spill.TakeFile();
        if (!file) {
            ctx.sink.Report(head + failure, code::kUnexpected);
            return code::kUnexpected;
        }
        PartResult part = WrittenOut(name, head, std::move(file));
        part.ending = failure;
        part.code = code::kUnexpected;
        return ctx.sink.Part(std::move(part));
    }
    if (std::unique_ptr<PartFile> file = spill.TakeFile()) {
        PartResult part = WrittenOut(name, head, std::move(file));
        part.ending = std::move(end.text);
        part.code = end.code;
        return ctx.sink.Part(std::move(part));
    }
    // A mail of its own: the same folder, names and report, its lines counted
    // from 1 after the part's head, what it holds taken from the room left.
    MailReader reader;
    reader.SetWatch(ctx.mail.Watch());
    MemorySource source(spill.Held());
    ScanContext inner(reader, ctx.output, ctx.sink);
    inner.options = ctx.options;
    inner.message_room = ctx.message_room - spill.Held().size();
    inner.report_msg = head;
    reader.Open(source);
    // A cut body is said first; what it holds is still read.
    if (end.code == code::kBodyUnterminated) ctx.sink.Report(head + end.text, end.code);
    try {
        if (!ScanEntities(inner, depth)) return code::kUnexpected;
    } catch (const Failure& f) {
        ctx.sink.Report(head + "(不明エラー)*" + std::to_string(f.Number()), code::kUnexpected);
        return code::kUnexpected;
    }
    return end.code;
}

}  // namespace mervola
