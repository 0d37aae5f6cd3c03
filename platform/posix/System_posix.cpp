#include "platform/System.h"

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <locale.h>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>
#include <wctype.h>

#include "text/Utf8.h"

namespace mervola::sys {

namespace {

// strerror_r comes in two flavours: GNU returns the text, XSI fills the buffer.
[[maybe_unused]] const char* ErrorTextOf(char* result, const char*) { return result; }
[[maybe_unused]] const char* ErrorTextOf(int rc, const char* buffer) {
    return rc == 0 ? buffer : nullptr;
}

bool Print(std::FILE* stream, const std::string& utf8) {
    const bool whole = std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
    return std::fflush(stream) == 0 && whole;
}

volatile std::sig_atomic_t g_stop_signalled = 0;

extern "C" void OnStopSignal(int) { g_stop_signalled = 1; }

// The C library's character tables of UTF-8, made once; null where the
// system has none.
locale_t Utf8Tables() {
    static const locale_t tables = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return tables;
}

std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}

}  // namespace

LocalTime Now() {
    const std::time_t t = std::time(nullptr);
    std::tm tm {};
    ::localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

bool IsExistsError(int number) { return number == EEXIST; }

std::string ErrorText(int number) {
    char buffer[256] = {};
    const char* text = ErrorTextOf(::strerror_r(number, buffer, sizeof buffer), buffer);
    if (!text || !*text) return "error " + std::to_string(number);
    return text;
}

bool PrintOut(const std::string& utf8) { return Print(stdout, utf8); }

bool PrintErr(const std::string& utf8) { return Print(stderr, utf8); }

void WatchStopSignals() {
    g_stop_signalled = 0;
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    // Reads and writes go on after the flag is set; the run looks at it between
    // them. The handler serves once, so that a second request still ends a
    // program that has stopped looking.
    stop.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &stop, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

bool StopSignalled() { return g_stop_signalled != 0; }

bool IsDeviceName(std::string_view) { return false; }

std::string StoredName(std::string_view name) { return std::string(name); }

std::string FileNameKey(std::string_view name) { return std::string(name); }

std::string UpperCased(std::string_view utf8) {
    const locale_t tables = Utf8Tables();
    std::string upper;
    upper.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const std::size_t length = utf8::SequenceLength(utf8, i, &cp);
        if (length == 1) {
            // ASCII, or a byte of no character, kept as it is
            const char c = utf8[i];
            upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        } else if (tables == locale_t{}) {
            upper.append(utf8.substr(i, length));
        } else {
            utf8::Append(upper, static_cast<char32_t>(::towupper_l(static_cast<wint_t>(cp), tables)));
        }
        i += length;
    }
    return upper;
}

std::int64_t RaiseOpenFileLimit() {
    rlimit lim {};
    if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) return 0;
    // An unbounded hard limit is refused past the kernel's own (nr_open).
    constexpr rlim_t kMostAsked = rlim_t{1} << 20;
    const rlim_t wanted = lim.rlim_max == RLIM_INFINITY ? kMostAsked : lim.rlim_max;
    if (lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur < wanted) {
        rlimit raised = lim;
        raised.rlim_cur = wanted;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) lim = raised;
    }
    return lim.rlim_cur == RLIM_INFINITY ? static_cast<std::int64_t>(kMostAsked)
                                         : static_cast<std::int64_t>(lim.rlim_cur);
}

bool StderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

std::string SettingsDirectory() {
    // A relative XDG_CONFIG_HOME is to be ignored.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') {
        std::string dir = config;
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        return (dir == "/" ? "" : dir) + "/mervola";
    }
    return HomeDirectory() + "/.config/mervola";
}

}  // namespace mervola::sys
