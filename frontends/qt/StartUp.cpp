/*
 * Loads the form before it shows the window it drives.
 */
#include "frontends/qt/StartUp.h"

#include "form/f_main.h"
#include "frontends/qt/QtWindow.h"

namespace mervola {

void StartUp(QtWindow& ui, FMain& f) {
    f.Load();
    ui.Show();
}

}  // namespace mervola
