#include "app/SizeCheck.h"

namespace mervola {

// Interim: the size check lands with its own change.
void RunSizeCheck(FMain&, const std::string&) {}

}  // namespace mervola
