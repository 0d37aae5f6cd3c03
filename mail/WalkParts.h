// The multipart walker: boundaries pushed and popped, a part at every delimiter.
#pragma once

namespace mervola {

class FMain;

void WalkParts(FMain& f);

}  // namespace mervola
