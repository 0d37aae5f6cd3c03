// Numbered failures. A failure is either one of the system's own numbers (52
// for a bad file name, 6 where a value does not fit, 9 for an index past the
// end of a sequence) or the OS's own error number; the kind travels with the
// number, so an OS error that happens to be 52 is never taken for a bad name.
#pragma once

#include <stdexcept>
#include <string>

namespace mervola {

// One of the system's own failure numbers.
struct OwnFailure {
    int number;
};

inline constexpr OwnFailure kFailValueRange{6};
inline constexpr OwnFailure kFailIndexRange{9};
inline constexpr OwnFailure kFailBadFileName{52};

enum class FailureKind { Own, Os };

class Failure : public std::runtime_error {
public:
    // The OS's error number (errno, or a Windows error code).
    explicit Failure(int os_error, const std::string& what = {})
        : Failure(FailureKind::Os, os_error, what) {}
    explicit Failure(OwnFailure own, const std::string& what = {})
        : Failure(FailureKind::Own, own.number, what) {}

    // Failure 52 for a name the file system cannot take, else the OS's error.
    static Failure BadNameOr(bool bad_name, int os_error, const std::string& what = {}) {
        return bad_name ? Failure(kFailBadFileName, what) : Failure(os_error, what);
    }

    // The number as the log prints it, whatever its kind.
    int Number() const noexcept { return number_; }
    FailureKind Kind() const noexcept { return kind_; }
    bool Is(OwnFailure own) const noexcept {
        return kind_ == FailureKind::Own && number_ == own.number;
    }

private:
    Failure(FailureKind kind, int number, const std::string& what)
        : std::runtime_error(what.empty() ? "failure " + std::to_string(number) : what),
          number_(number),
          kind_(kind) {}

    int number_;
    FailureKind kind_;
};

}  // namespace mervola
