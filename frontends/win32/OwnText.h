// One line of text drawn by the window itself (status_l, in_fld_n, the labels
// with a "_", the lines of kekka_list, the folder's tool tip). The form's gothic at 9 pt, as Wine
// rasterises its stand-in, gives "_" an empty bitmap though its glyph box is
// one pixel high below the baseline: that box is filled here, where the glyph
// itself would have drawn it.
#pragma once

#include <string>

#include "platform/win32/WinApi.h"

namespace mervola::win {

// Draws text in the DC's font and text colour, its cell's top at (x, top),
// with every "_" inked over its glyph box.
void DrawOwnText(HDC dc, int x, int top, const std::wstring& text);
// Only the ink of every "_" of text drawn there (a control's own drawing of
// it, such as a tool tip's).
void InkUnderscores(HDC dc, int x, int top, const std::wstring& text);

// The text's width in the DC's font.
int TextWidth(HDC dc, const std::wstring& text);

// The text as it fits width in the DC's font: whole, or its start and its
// end with "…" between.
std::wstring ElidedInTheMiddle(HDC dc, const std::wstring& text, int width);

}  // namespace mervola::win
