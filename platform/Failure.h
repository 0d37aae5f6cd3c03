// Numbered failures. One exception type carries the system's number: 52 for a
// bad file name, 6 where a value does not fit, 9 for an index past the end of
// a sequence, or the OS's own error number.
#pragma once

#include <stdexcept>
#include <string>

namespace mervola {

inline constexpr int kFailValueRange = 6;
inline constexpr int kFailIndexRange = 9;
inline constexpr int kFailBadFileName = 52;

class Failure : public std::runtime_error {
public:
    explicit Failure(int number, const std::string& what = {})
        : std::runtime_error(what.empty() ? "failure " + std::to_string(number) : what),
          number_(number) {}
    int Number() const noexcept { return number_; }

private:
    int number_;
};

}  // namespace mervola
