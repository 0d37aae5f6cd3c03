// The Windows suite runs under Wine, whose code page follows the locale of each
// process: in any other code page the CP932 tests would pass for the wrong reasons.
#include <gtest/gtest.h>

#include <windows.h>

TEST(WindowsCodePage, IsJapanese) {
    EXPECT_EQ(GetACP(), 932u);
    EXPECT_EQ(GetOEMCP(), 932u);
}
