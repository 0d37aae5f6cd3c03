/*
 * Builds the form's font and registers Japanese gothic families for Qt to use where that font is
 * missing.
 */
#include "frontends/qt/QtFonts.h"

#include "form/FormLayout.h"

namespace mervola {

const QStringList& JapaneseGothicFamilies() {
    // Fixed-pitch gothics first: the form's own font is one.
    static const QStringList families = {
        "IPAGothic",        "IPAゴシック",        "Noto Sans Mono CJK JP",
        "Noto Sans CJK JP", "Source Han Sans JP", "TakaoGothic",
        "VL Gothic",        "IPAPGothic",
    };
    return families;
}

void SubstituteFormFont() {
    // The static's initialiser runs on the first call only; later calls do nothing.
    static const bool done = [] {
        QFont::insertSubstitutions(QString::fromUtf8(layout::kFontFamily),
                                   JapaneseGothicFamilies());
        return true;
    }();
    (void)done;
}

QFont FormFont(double points, bool bold) {
    // Registering here spares callers any order of calls before their first font.
    SubstituteFormFont();
    QFont font(QString::fromUtf8(layout::kFontFamily));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

}  // namespace mervola
