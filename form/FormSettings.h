// The window's settings in Mervola64.ini: saved after every completed run,
// read at start-up.
#pragma once

#include <string>

namespace mervola {

class FMain;

void SaveSettings(FMain& f);
void LoadSettings(FMain& f);

// AppDir() + "Mervola64.ini".
std::string SettingsFilePath();

// The two procedures on a file of the caller's choosing.
void SaveSettingsTo(FMain& f, const std::string& path);
void LoadSettingsFrom(FMain& f, const std::string& path);

}  // namespace mervola
