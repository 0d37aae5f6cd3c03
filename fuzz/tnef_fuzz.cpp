// The TNEF reader over any bytes. The first byte chooses the size of the
// chunks the rest is fed in (0: all at once); the events must be those of the
// bytes fed at once, in a well-formed order: an attachment's events between
// its begin and its end, each stream ended once, the outermost last; names
// within their bound and read to well-formed UTF-8 where they can be read;
// no attachment holding more bytes than the nesting can repeat.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "codec/TnefReader.h"
#include "fuzz/FuzzCheck.h"
#include "names/CodePage.h"

using namespace mervola;
using fuzz::Require;

namespace {

class CheckedTnefSink final : public tnef::Sink {
public:
    explicit CheckedTnefSink(std::size_t input) : input_(input) {}

    std::vector<std::string> events;  // without the bytes, which the ends carry

    void AttachmentBegin(int i) override {
        Require(!ended_, "an event after the outermost stream ended");
        Require(i == next_++, "attachments numbered in the order they begin");
        open_.insert(i);
        Add("begin " + std::to_string(i));
    }
    void AttachmentData(int i, const char* data, std::size_t size) override {
        Require(open_.count(i) != 0, "data of an attachment not open");
        Require(size > 0, "empty data event");
        std::string& b = bytes_[i];
        b.append(data, size);
        Require(b.size() <= input_, "more bytes than the input holds");
    }
    void AttachmentDataReset(int i) override {
        Require(open_.count(i) != 0, "reset of an attachment not open");
        Add("reset " + std::to_string(i) + " " + std::to_string(bytes_[i].size()));
        bytes_[i].clear();
    }
    void AttachmentName(int i, tnef::NameKind kind, std::string_view bytes,
                        tnef::NameText text) override {
        Require(open_.count(i) != 0, "name of an attachment not open");
        Require(bytes.size() <= tnef::kMaxSmallValue, "a name over its bound");
        const std::optional<std::string> read =
            text.utf16 ? ReadUtf16Le(bytes) : ReadCodePage(text.code_page, bytes);
        if (read) Require(fuzz::IsUtf8(*read), "a name read to broken UTF-8", *read);
        Add("name " + std::to_string(i) + " " + std::to_string(static_cast<int>(kind)) + " " +
            std::to_string(text.utf16) + std::to_string(text.code_page) + " " + std::string(bytes));
    }
    void EmbeddedMessage(int i, int depth) override {
        Require(open_.count(i) != 0, "embedded message in an attachment not open");
        Require(depth >= 1 && depth <= tnef::kMaxNesting, "nesting past its bound");
        Add("embedded " + std::to_string(i) + " " + std::to_string(depth));
    }
    void AttachmentEnd(int i, bool whole) override {
        Require(open_.erase(i) == 1, "end of an attachment not open");
        Add("end " + std::to_string(i) + " " + std::to_string(whole) + " " + bytes_[i]);
        bytes_.erase(i);
    }
    void StreamEnd(int depth, const tnef::Ending& e) override {
        Require(!ended_, "a stream ended after the outermost");
        if (depth == 0) {
            ended_ = true;
            Require(open_.empty(), "attachments open at the end");
        }
        Add("stream " + std::to_string(depth) + " " + std::to_string(static_cast<int>(e.kind)) +
            " " + std::to_string(e.offset));
    }
    bool Ended() const { return ended_; }

private:
    void Add(std::string e) { events.push_back(std::move(e)); }

    std::size_t input_;
    int next_ = 0;
    bool ended_ = false;
    std::set<int> open_;
    std::map<int, std::string> bytes_;
};

std::vector<std::string> Read(const char* data, std::size_t size, std::size_t chunk) {
    // Nested streams give their bytes to the embedding attachment and their own.
    CheckedTnefSink sink(size * (tnef::kMaxNesting + 1));
    tnef::Reader reader(sink);
    for (std::size_t i = 0; i < size; i += chunk) reader.Feed(data + i, std::min(chunk, size - i));
    reader.Finish();
    Require(sink.Ended(), "the outermost stream did not end");
    return std::move(sink.events);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chunk = data[0];
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t n = size - 1;
    const std::vector<std::string> whole = Read(bytes, n, n + 1);
    if (chunk != 0) Require(Read(bytes, n, chunk) == whole, "the chunks changed the events");
    return 0;
}
