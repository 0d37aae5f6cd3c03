#include "settings/SettingsFile.h"

namespace mervola {

// Interim: the settings file lands with its own change.
void SaveSettings(FMain&) {}
void LoadSettings(FMain&) {}

}  // namespace mervola
