/*
 * Builds the decode table from positions in one alphabet string, so "A" gets 0, "/" 63 and the
 * closing "=" 64.
 */
#include "mail/B64Table.h"

#include <string_view>

namespace mervola {

void BuildB64Table(B64Table& table) {
    constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
    table.fill(kB64Invalid);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
}

}  // namespace mervola
