/*
 * Measures, shortens and draws single lines of text, and fills in the underscores by hand.
 * DrawOwnText writes the text and then calls InkUnderscores, which can also run alone over text
 * drawn by something else. The font must already be selected into the DC, since every width and
 * glyph box is taken from it.
 */
#include "frontends/win32/OwnText.h"

namespace mervola::win {

int TextWidth(HDC dc, const std::wstring& text) {
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return static_cast<int>(size.cx);
}

// Tries ever shorter versions until one fits. Ten characters first become 5 + "…" + 4, then 4 +
// "…" + 4. If none fits, the bare "…" is returned even when it is wider than the space.
std::wstring ElidedInTheMiddle(HDC dc, const std::wstring& text, int width) {
    if (TextWidth(dc, text) <= width) return text;
    const auto high = [](wchar_t ch) { return ch >= 0xD800 && ch <= 0xDBFF; };
    const auto low = [](wchar_t ch) { return ch >= 0xDC00 && ch <= 0xDFFF; };
    for (std::size_t kept = text.size() - 1; kept > 0; --kept) {
        std::size_t head = (kept + 1) / 2, tail = kept / 2;
        if (head > 0 && high(text[head - 1])) --head;  // never half a surrogate pair
        if (tail > 0 && low(text[text.size() - tail])) --tail;
        const std::wstring shown = text.substr(0, head) + L"\u2026" + text.substr(text.size() - tail);
        if (TextWidth(dc, shown) <= width) return shown;
    }
    return L"\u2026";
}

void DrawOwnText(HDC dc, int x, int top, const std::wstring& text) {
    // The DC's alignment is set so that (x, top) is the cell's upper left corner, and put back
    // afterwards.
    const UINT align = ::SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    ::TextOutW(dc, x, top, text.c_str(), static_cast<int>(text.size()));
    ::SetTextAlign(dc, align);
    InkUnderscores(dc, x, top, text);
}

void InkUnderscores(HDC dc, int x, int top, const std::wstring& text) {
    if (text.find(L'_') == std::wstring::npos) return;

    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    GLYPHMETRICS glyph{};
    // Each entry is a fraction and a whole part, so this is the unscaled, unrotated matrix.
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    if (::GetGlyphOutlineW(dc, L'_', GGO_METRICS, &glyph, 0, nullptr, &identity) == GDI_ERROR)
        return;
    const HBRUSH ink = ::CreateSolidBrush(::GetTextColor(dc));
    const int baseline = top + tm.tmAscent;
    for (std::size_t i = text.find(L'_'); i != std::wstring::npos; i = text.find(L'_', i + 1)) {
        const int left = x + TextWidth(dc, text.substr(0, i)) + glyph.gmptGlyphOrigin.x;
        // The glyph's origin counts upwards from the baseline: an origin of -1 puts the box one
        // pixel below it.
        const int box_top = baseline - glyph.gmptGlyphOrigin.y;
        const RECT box{left, box_top, left + static_cast<int>(glyph.gmBlackBoxX),
                       box_top + static_cast<int>(glyph.gmBlackBoxY)};
        ::FillRect(dc, &box, ink);
    }
    ::DeleteObject(ink);
}

}  // namespace mervola::win
