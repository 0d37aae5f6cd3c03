// The settings file Mervola64.ini: saved after every completed run, read at start-up.
#pragma once

namespace mervola {

class FMain;

void SaveSettings(FMain& f);
void LoadSettings(FMain& f);

}  // namespace mervola
