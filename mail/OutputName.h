// The output file of one attachment: a name free in this mail and in this
// run, created in out_folder, with the untitled fallback for a bad name.
#pragma once

#include <string>

#include "run/RunState.h"

namespace mervola {

class FMain;
class ByteWriter;

struct OutputName {
    std::string name;       // without counter and extension
    std::string extension;  // with its leading ".", or empty
    int counter = -1;       // -1 while the name is free; else 0 to 254
};

inline constexpr int kLastCounter = 254;

// Makes n the next untitled name of this mail, with the extension for type.
void MakeUntitled(RunState& st, const std::string& type, OutputName& n);

// The name as used in this mail: name, "(" + counter + ")" if any, extension.
std::string UsedName(const OutputName& n);
// The output file's name (without folder) under rule MT or TM.
std::string OutputFileName(const RunState& st, bool mt, const OutputName& n);
// Taken: in used_names, or created earlier in this run.
bool NameTaken(const RunState& st, bool mt, const OutputName& n);
// Sets the first free counter; false when all 255 are taken.
bool ChooseCounter(const RunState& st, bool mt, OutputName& n);
// A name, counter or extension the file system must never see: NUL, a control
// character, or one of \ / : * ? " < > |.
bool HoldsBadCharacter(const OutputName& n);

// Creates out at the chosen name. A bad name takes the next free untitled name
// plus ExtensionForType(type) once; a second refusal propagates (Failure 52).
// Then registers the name in used_names and in the run's created names.
void CreateOutputFile(FMain& f, bool mt, const std::string& type, OutputName& n, ByteWriter& out);

}  // namespace mervola
