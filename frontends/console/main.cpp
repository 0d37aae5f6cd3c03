#include <exception>
#include <string>
#include <vector>

#include "frontends/console/CliMain.h"
#include "platform/System.h"
#include "run/RunHost.h"

namespace {

// The last handler: an unexpected failure (out of memory, a fault of the
// program) is said once, and the exit status is not 0.
int RunGuarded(const std::vector<std::string>& args) {
    std::string what;
    try {
        return mervola::RunCli(args);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    mervola::sys::PrintErr(mervola::WithLineBreaks(mervola::UnexpectedErrorText(what)) + "\n");
    return mervola::kExitUnexpected;
}

}  // namespace

#ifdef _WIN32
#include "platform/win32/WinText.h"

// Windows hands the arguments over as UTF-16 (linked with -municode), so a
// Japanese folder name arrives whatever the console's code page.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(mervola::win::Narrow(argv[i]));
    return RunGuarded(args);
}
#else
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunGuarded(args);
}
#endif
