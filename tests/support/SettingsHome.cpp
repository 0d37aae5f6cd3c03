// Keeps the tests away from the user's own settings file. On Linux it lives
// under $XDG_CONFIG_HOME, which is pointed at a temporary folder for the whole
// test process before anything asks for AppDir(). On Windows the file sits
// beside the test program.
#ifndef _WIN32

#include <cstdlib>

#include "tests/support/TempDir.h"

namespace mervola::test {
namespace {

struct SettingsHome {
    TempDir dir;
    SettingsHome() { ::setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1); }
};

const SettingsHome settings_home;

}  // namespace
}  // namespace mervola::test

#endif
