// A stop request, looked at between mails and between the files of the size
// check: the user confirms it; a declined request is cleared and the run goes on.
#pragma once

#include "run/RunHost.h"

namespace mervola {

inline bool StopConfirmed(RunHost& host) {
    if (!host.StopRequested()) return false;
    if (host.Ask("処理を中断しますか", Buttons::YesNo, Icon::None, kAppTitle) == Answer::Yes)
        return true;
    host.ClearStopRequest();
    return false;
}

}  // namespace mervola
