// Small OS services: paths, error texts, the clock, the settings directory.
#include "platform/System.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <cstdlib>
#include <optional>

namespace mervola::sys {
namespace {

// Converts mail-like names to paths and back, compares two error texts, brackets the program's
// clock between two readings of the C library's, and looks up the settings directory under
// controlled environment variables. LocalNow and SameMinute reduce both clocks to the same fields
// for the comparison. The directory test runs outside Windows only and changes the environment of
// the whole process, so ScopedEnv puts the old values back when its scope ends.
TEST(System, PathTextsRoundTrip) {
    for (const std::string text : {"mail", "抽出結果20240101000000.log", "ｱ表ソ[1].eml"}) {
        EXPECT_EQ(FromFsPath(ToFsPath(text)), text);
        EXPECT_TRUE(ToFsPath(text).u8string() == std::u8string(text.begin(), text.end())) << text;
    }
    EXPECT_EQ(Join("mail", "a.eml"), std::string("mail") + kPathSep + "a.eml");
}

TEST(System, ErrorTextsTellErrorsApart) {
    const std::string not_found = ErrorText(ENOENT);
    EXPECT_FALSE(not_found.empty());
    EXPECT_NE(not_found, ErrorText(EACCES));
}

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm {};
#ifdef _WIN32
    localtime_s(&tm, &now);
#else
    localtime_r(&now, &tm);
#endif
    return tm;
}

bool SameMinute(const LocalTime& t, const std::tm& tm) {
    return t.year == tm.tm_year + 1900 && t.month == tm.tm_mon + 1 && t.day == tm.tm_mday &&
           t.hour == tm.tm_hour && t.minute == tm.tm_min;
}

TEST(System, NowIsTheLocalClock) {
    const std::tm before = LocalNow();
    const LocalTime t = Now();
    const std::tm after = LocalNow();
    // The minute may turn between the readings: with 10:59 before and 11:00 after, either answer
    // is right.
    EXPECT_TRUE(SameMinute(t, before) || SameMinute(t, after))
        << t.year << "-" << t.month << "-" << t.day << " " << t.hour << ":" << t.minute;
    EXPECT_GE(t.second, 0);
    // 60 leaves room for a leap second.
    EXPECT_LE(t.second, 60);
}

#ifndef _WIN32
// Sets an environment variable for one scope, restoring it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied before the change, as setenv may invalidate the pointer getenv gave. An unset
        // variable leaves old_ empty, which differs from one set to an empty text.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    // Held as a pointer, so the name must outlive the object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(System, SettingsDirectoryFollowsXdg) {
    ScopedEnv home("HOME", "/home/someone");
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/etc/xdg-me");
        EXPECT_EQ(SettingsDirectory(), "/etc/xdg-me/mervola");
    }
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/etc/xdg-me//");
        EXPECT_EQ(SettingsDirectory(), "/etc/xdg-me/mervola");
    }
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ(SettingsDirectory(), "/home/someone/.config/mervola");
    }
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "");
        EXPECT_EQ(SettingsDirectory(), "/home/someone/.config/mervola");
    }
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "relative/dir");  // not absolute: ignored
        EXPECT_EQ(SettingsDirectory(), "/home/someone/.config/mervola");
    }
}
#endif

}  // namespace
}  // namespace mervola::sys
