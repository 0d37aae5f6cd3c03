#include <string>
#include <vector>

#include "frontends/console/CliMain.h"

#ifdef _WIN32
#include "platform/win32/WinText.h"

// Windows hands the arguments over as UTF-16 (linked with -municode), so a
// Japanese folder name arrives whatever the console's code page.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(mervola::win::Narrow(argv[i]));
    return mervola::RunCli(args);
}
#else
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return mervola::RunCli(args);
}
#endif
