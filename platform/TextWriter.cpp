/*
 * Gathers encoded lines in kept_ and passes them to file_ in one write, when they reach the size
 * limit, on Flush, or on closing, which flushes first.
 */
#include "platform/TextWriter.h"

#include "platform/Codepage.h"

namespace mervola {

void TextWriter::Create(const std::string& path, CreateMode mode) {
    // Lines still kept belong to the earlier file, so they go out before file_ is opened anew.
    CloseQuietly();
    file_.Create(path, mode);
}

void TextWriter::KeepLine(const std::string& text) {
    kept_ += local_text::Encode(text);
    kept_ += "\r\n";
    if (kept_.size() >= kMostKept) Flush();
}

void TextWriter::WriteLine(const std::string& text) {
    KeepLine(text);
    Flush();
}

void TextWriter::Flush() {
    if (kept_.empty()) return;
    // Let go even when the write fails, so that no line is written twice.
    struct LetGo {
        std::string& kept;
        ~LetGo() { kept.clear(); }
    } let_go{kept_};
    file_.Write(kept_.data(), kept_.size());
}

void TextWriter::Close() {
    FlushAndClose(file_, [&] { Flush(); });
}

void TextWriter::CloseQuietly() noexcept {
    FlushAndCloseQuietly(file_, [&] { Flush(); });
}

}  // namespace mervola
