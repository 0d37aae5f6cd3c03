/*
 * Loads f before showing ui, so a throwing Load leaves it unshown.
 */
#include "platform/qt/StartUp.h"

#include "app/f_main.h"
#include "platform/qt/QtWindow.h"

namespace mervola {

void StartUp(QtWindow& ui, FMain& f) {
    f.Load();
    ui.Show();
}

}  // namespace mervola
