// ISO-2022-JP bytes to Shift_JIS bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace mervola {

std::vector<std::uint8_t> JisToSjis(const std::vector<std::uint8_t>& jis);

}  // namespace mervola
