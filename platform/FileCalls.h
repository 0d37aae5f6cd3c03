// How many file-system calls the platform layer has made to the OS, by kind:
// each call of posix/ and win32/ into the C library or the Win32 API is
// counted where it is made, once per call (a readdir or FindNextFileW too,
// whatever the library fetches beneath it). So a test can hold a run to a
// number of OS calls per file on every platform. A relaxed add per call,
// beside the call into the kernel it stands for.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace mervola::file_calls {

enum class Kind : std::size_t {
    kOpen,            // a file or folder opened or created
    kOpenSequential,  // a file opened with the OS told it is read from start to end
    kRead,
    kWrite,
    kClose,
    kQuery,   // status, attributes, type of a file or a name
    kChange,  // length, lock, read-ahead advice, a folder made
    kName,    // a link or a rename
    kRemove,
    kList,    // a folder's entries
};
inline constexpr std::size_t kKinds = static_cast<std::size_t>(Kind::kList) + 1;

struct Counts {
    std::array<std::uint64_t, kKinds> of{};

    std::uint64_t operator[](Kind kind) const { return of[static_cast<std::size_t>(kind)]; }
    std::uint64_t Total() const {
        std::uint64_t total = 0;
        for (const std::uint64_t n : of) total += n;
        return total;
    }
    Counts operator-(const Counts& before) const {
        Counts d;
        for (std::size_t k = 0; k < kKinds; ++k) d.of[k] = of[k] - before.of[k];
        return d;
    }
};

namespace detail {
inline std::array<std::atomic<std::uint64_t>, kKinds> made{};
}  // namespace detail

// Every thread's calls, since the process started.
inline void Count(Kind kind) noexcept {
    detail::made[static_cast<std::size_t>(kind)].fetch_add(1, std::memory_order_relaxed);
}

inline Counts SoFar() noexcept {
    Counts c;
    for (std::size_t k = 0; k < kKinds; ++k) c.of[k] = detail::made[k].load(std::memory_order_relaxed);
    return c;
}

}  // namespace mervola::file_calls
