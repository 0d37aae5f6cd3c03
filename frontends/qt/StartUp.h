// The program's start: the window's load (its settings box comes before the
// window), then the window, whose first activation shows the warning.
#pragma once

namespace mervola {

class FMain;
class QtWindow;

void StartUp(QtWindow& ui, FMain& f);

}  // namespace mervola
