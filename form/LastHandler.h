// The last handler of the windows: a failure nothing below expected (out of
// memory, a fault of the program) must not cross the toolkit's event loop or
// the window procedure. It is said once in a box, and the program ends with
// a status that is not 0.
#pragma once

#include <string>

namespace mervola {

inline constexpr int kExitUnexpected = 1;

inline std::string UnexpectedErrorText(const std::string& what) {
    return "予期しないエラーのため終了します。" + (what.empty() ? std::string() : "\r" + what);
}

}  // namespace mervola
