// An attachment of either mode: a new output file, its body written by the
// given decoder, the part handed to the sink, which names and reports it.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "mail/BodyEnding.h"
#include "mail/TnefParts.h"
#include "mail/ScanContext.h"
#include "platform/Failure.h"

namespace mervola {

// Fills the name fields of part as a part's headers give them: the extension
// from the last "." on (not the first character), BareFileName on the rest;
// untitled when raw_name is empty.
void NamePart(PartResult& part, const std::string& raw_name, std::string type);

// A part's file that remembers whether the output refused a write or the close.
class WatchedPartFile final : public PartFile {
public:
    explicit WatchedPartFile(PartFile& file) : file_(file) {}
    void Write(const char* data, std::size_t size) override { Watch([&] { file_.Write(data, size); }); }
    char* Room(std::size_t size) override {
        char* room = nullptr;
        Watch([&] { room = file_.Room(size); });
        return room;
    }
    void Filled(std::size_t n) override { Watch([&] { file_.Filled(n); }); }
    void Close() override { Watch([&] { file_.Close(); }); }
    void CloseQuietly() noexcept override { file_.CloseQuietly(); }
    bool Refused() const { return refused_; }

private:
    template <class Call>
    void Watch(Call&& call) {
        try {
            call();
        } catch (const Failure&) {
            refused_ = true;
            throw;
        }
    }
    PartFile& file_;
    bool refused_ = false;
};

// body(PartFile&) -> BodyEnding writes the bytes and closes the file. A failure
// to create the file or inside the body ends the part with code 42 and its
// number, the bytes written before kept. Returns the sink's code.
template <class Body>
ReportCode WritePart(ScanContext& ctx, PartResult part, Body&& body) {
    std::optional<TnefParts> tnef;
    if (ctx.options.tnef && TnefParts::Carries(part)) tnef.emplace(ctx.output, part);
    BeginPartFile(ctx.output, part);
    if (part.file) {
        WatchedPartFile watched(*part.file);
        try {
            BodyEnding end = std::forward<Body>(body)(tnef ? tnef->Wrap(watched) : watched);
            part.ending = std::move(end.text);
            part.code = end.code;
        } catch (const Failure& e) {
            part.file->CloseQuietly();
            part.ending = "(不明エラー)*" + std::to_string(e.Number());
            part.code = code::kUnexpected;
        }
        part.output_failed = watched.Refused();
    }
    const ReportCode code = ctx.sink.Part(std::move(part));
    return tnef ? tnef->HandOver(ctx.sink, code) : code;
}

}  // namespace mervola
