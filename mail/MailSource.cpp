/*
 * Reads an in-memory mail by shrinking a view from the front until nothing is left.
 */
#include "mail/MailSource.h"

#include <algorithm>
#include <cstring>

namespace mervola {

std::size_t MemorySource::Read(char* buffer, std::size_t size) {
    const std::size_t n = std::min(size, bytes_.size());
    // An empty view may hold a null pointer, which memcpy must not get.
    if (n > 0) std::memcpy(buffer, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return n;
}

}  // namespace mervola
