// A stop request, looked at between mails and between the files of the size
// check: the user confirms it; a declined request is used up and the run goes on.
#pragma once

#include "run/RunHost.h"

namespace mervola {

inline bool StopConfirmed(RunHost& host) {
    return host.TakeStopRequest() &&
           host.Ask("処理を中断しますか", Buttons::YesNo, Icon::None, kAppTitle) == Answer::Yes;
}

}  // namespace mervola
