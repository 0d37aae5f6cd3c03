#include "platform/TextWriter.h"

#include "platform/Codepage.h"

namespace mervola {

void TextWriter::Create(const std::string& path, CreateMode mode) { file_.Create(path, mode); }

void TextWriter::WriteLine(const std::string& text) {
    line_ = local_text::Encode(text);
    line_ += "\r\n";
    file_.Write(line_.data(), line_.size());
}

void TextWriter::Close() { file_.Close(); }

}  // namespace mervola
