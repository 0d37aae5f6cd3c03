// After the extraction: mail files whose extracted files are much smaller than the mail.
#pragma once

#include <string>

namespace mervola {

class FMain;

void RunSizeCheck(FMain& f, const std::string& extension);

}  // namespace mervola
