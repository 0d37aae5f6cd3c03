// The window's icon, painted (Qt reads SVG only with an extra plugin).
#pragma once

#include <QIcon>

namespace mervola {

QIcon AppIcon();

}  // namespace mervola
