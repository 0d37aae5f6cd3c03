// The "0%" and "0.0%" number patterns: a 32-bit ratio as a percentage.
#pragma once

#include <string>

namespace mervola {

// value times 100 with the given number of decimals (0 or 1) and a "%" sign,
// rounded half away from zero on the float's exact value, as Windows formats
// it (0.0625f gives "6.3%" where printf would give "6.2%").
std::string FormatPercent(float value, int decimals);

}  // namespace mervola
