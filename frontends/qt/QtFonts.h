// The form's font: "ＭＳ ゴシック" is missing on most Linux desktops, so a
// Japanese gothic that is there takes its place, through Qt's substitution.
#pragma once

#include <QFont>
#include <QStringList>

namespace mervola {

// The families that stand in for the form's font, best first.
const QStringList& JapaneseGothicFamilies();

// Registers the substitution (once per program).
void SubstituteFormFont();

// The form's font at a size, bold or not.
QFont FormFont(double points, bool bold = false);

}  // namespace mervola
