// The settings file as the reader sees it: one field per line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mervola {

// Splits decoded settings text into fields. A field is one line (ended by
// CR LF, CR or LF) with the blanks at its start skipped; commas are ordinary
// characters, so a folder such as C:\mail,old stays whole. A line that begins
// with a double quote gives the text up to the next double quote, and the rest
// of the line where that quote stands is dropped.
std::vector<std::string> SettingsFields(std::string_view text);

}  // namespace mervola
