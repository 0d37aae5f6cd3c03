// Looked at while a mail is read, so that a stop need not wait for the end
// of a long mail: the reader calls it every kEvery bytes of the mail.
#pragma once

#include <cstddef>

namespace mervola {

class ReadWatch {
public:
    static constexpr std::size_t kEvery = std::size_t{256} * 1024;

    // May end the reading by throwing ScanCancelled (mail/OutputFolder.h).
    virtual void Watch() = 0;

protected:
    ~ReadWatch() = default;
};

}  // namespace mervola
