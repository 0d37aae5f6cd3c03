#include "mail/Base64DataLines.h"

#include <algorithm>

#include "codec/Base64Blocks.h"
#include "codec/Base64Decoder.h"

namespace mervola {

Base64DataLines TakeBase64DataLines(MailReader& mail, unsigned char* room, std::size_t room_size) {
    Base64DataLines taken;
    if (room_size <= kBase64BlockSlack) return taken;
    const std::size_t usable = room_size - kBase64BlockSlack;
    const std::string_view rest = mail.BlockRest();
    const auto* p = reinterpret_cast<const unsigned char*>(rest.data());
    const std::size_t size = rest.size();
    std::size_t pos = 0;   // where the next line begins
    std::size_t last = 0;  // where the last whole line begins
    std::size_t last_size = 0;
    for (;;) {
        const std::size_t groups = std::min((size - pos) / 4, (usable - taken.decoded) / 3);
        if (groups == 0) break;
        // Neither CR nor LF is a data character, so the decoder's own test finds each line's end.
        const std::size_t k = DecodeBase64Groups(p + pos, groups, size - pos, room + taken.decoded);
        const std::size_t end = pos + 4 * k;
        if (k == 0 || end >= size || (p[end] != '\r' && p[end] != '\n')) {
            taken.head_groups = k;
            break;
        }
        last = pos;
        last_size = 4 * k;
        taken.decoded += 3 * k;
        ++taken.lines;
        // The next line begins after this one's line end; a CR at the end of
        // the block is left to the reader, which knows whether a LF follows.
        pos = end + 1;
        if (p[end] == '\r') {
            if (pos == size) break;
            if (p[pos] == '\n') ++pos;
        }
    }
    // The block stays as it is: the room holds its lines decoded.
    if (taken.lines > 0) mail.TakeAsciiLines(last, last_size);
    return taken;
}

}  // namespace mervola
