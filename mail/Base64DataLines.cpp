#include "mail/Base64DataLines.h"

#include "codec/Base64Blocks.h"
#include "codec/Base64Lines.h"

namespace mervola {

Base64DataLines TakeBase64DataLines(MailReader& mail, unsigned char* room, std::size_t room_size) {
    if (room_size <= kBase64BlockSlack) return {};
    const std::string_view rest = mail.BlockRest();
    const Base64LineRun run = DecodeBase64Lines(reinterpret_cast<const unsigned char*>(rest.data()),
                                                rest.size(), room, room_size - kBase64BlockSlack);
    // The block stays as it is: the room holds its lines decoded.
    if (run.lines > 0) mail.TakeAsciiLines(run.last, run.last_size);
    return {run.decoded, run.lines, run.head_groups};
}

}  // namespace mervola
