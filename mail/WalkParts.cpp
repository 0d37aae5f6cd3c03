#include "mail/WalkParts.h"

namespace mervola {

// The multipart walker lands with the extraction engine; until then a mail
// with a top-level boundary is read no further.
void WalkParts(FMain&) {}

}  // namespace mervola
