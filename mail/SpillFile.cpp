#include "mail/SpillFile.h"

namespace mervola {

void SpillFile::Write(const char* data, std::size_t size) {
    if (!file_ && held_.size() + size > bound_) {
        file_ = output_.Begin();
        file_->Write(held_.data(), held_.size());
        std::string().swap(held_);
    }
    if (file_) {
        file_->Write(data, size);
        return;
    }
    // The whole bound at once (pages are taken only as they are filled):
    // grown by doubling, the string would hold up to twice the bound.
    if (held_.capacity() < bound_) held_.reserve(bound_);
    held_.append(data, size);
}

void SpillFile::Close() {
    if (file_) file_->Close();
}

void SpillFile::CloseQuietly() noexcept {
    if (file_) file_->CloseQuietly();
}

}  // namespace mervola
