// The folder choice of in_fld_b and the program's directory.
#pragma once

#include <string>

namespace mervola {

class FMain;

// Click on in_fld_b: the picker, preselecting in_fld_n; a cancel keeps it.
void ChooseMailFolder(FMain& f);

// The directory of the settings file, with its trailing separator; computed once.
const std::string& AppDir();

}  // namespace mervola
