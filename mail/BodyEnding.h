// How the body of an extended-mode entity ended: the code and the text that
// follows the part's name in its message.
#pragma once

#include <string>

#include "mail/ReportCode.h"

namespace mervola {

struct BodyEnding {
    ReportCode code;
    std::string text;  // "ok!", "ok!(skipped 3 chr)", "ok!(quoted-printable)", ...
};

}  // namespace mervola
