// Console text with the bytes a terminal acts on made visible.
#include "text/VisibleText.h"

#include <gtest/gtest.h>

#include <string>

namespace mervola {
namespace {

// Each row runs the same comparison, and EXPECT lets the later rows run after a failure. The row's
// what is printed to tell them apart.
TEST(VisibleControls, ControlsInCaretFormEverythingElseKept) {
    struct Case {
        const char* what;
        std::string text;
        std::string shown;
    };
    // A control is shown as '^' plus its code XOR 0x40: ESC 0x1B gives '[' (0x5B), DEL 0x7F gives
    // '?' (0x3F). A C1 character gets "M-" and the caret form of its code less 0x80, so U+009B
    // gives M-^[. The NUL row passes a length because a C string would end at once.
    const Case cases[] = {
        {"plain ASCII", "base64", "base64"},
        {"a window title", "base64\x1b]0;owned\x07", "base64^[]0;owned^G"},
        {"a screen clear", "\x1b[2J\x1b[H", "^[[2J^[[H"},
        {"OSC 52 to the clipboard", "\x1b]52;c;Y3VybA==\x1b\\", "^[]52;c;Y3VybA==^[\\"},
        {"TAB, CR and LF too", "a\tb\rc\nd", "a^Ib^Mc^Jd"},
        {"NUL, 0x1F and DEL", std::string("\0\x1f\x7f", 3), "^@^_^?"},
        {"the caret itself and the other printables", "^ ~ !", "^ ~ !"},
        {"UTF-8 kept byte for byte", "抽出結果\u00E4\U0001F600ｱ", "抽出結果\u00E4\U0001F600ｱ"},
        {"broken UTF-8 kept too", "a\xC3" "b\xFF\x80", "a\xC3" "b\xFF\x80"},
        {"C1 CSI as the terminal shows its byte", "a\u009B2Jb", "aM-^[2Jb"},
        {"the first and the last C1 control", "\u0080\u009F", "M-^@M-^_"},
        {"the character after the C1 controls kept", "\u00A0\u00FF", "\u00A0\u00FF"},
        {"bidi controls are no terminal commands: kept", "a\u202Eb", "a\u202Eb"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(VisibleControls(c.text), c.shown) << c.what;
}

TEST(VisibleControls, EveryByteOnItsOwn) {
    // The counter is an int because an unsigned char would wrap at 255 and never end the loop.
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::string shown = VisibleControls(byte);
        if (b < 0x20 || b == 0x7F) {
            ASSERT_EQ(shown.size(), 2u) << b;
            EXPECT_EQ(shown[0], '^') << b;
            EXPECT_GE(static_cast<unsigned char>(shown[1]), 0x20) << b;  // nothing left to act on
        } else {
            // A lone 0x9B stays as it is: in UTF-8 the C1 control is the pair C2 9B.
            EXPECT_EQ(shown, byte) << b;
        }
    }
}

}  // namespace
}  // namespace mervola
