/*
 * Hands RunCli the arguments after the program name and returns its result as exit status.
 */
#include <string>
#include <vector>

#include "platform/console/CliMain.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return mervola::RunCli(args);
}
