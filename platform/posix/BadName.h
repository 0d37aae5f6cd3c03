// The errors that mean "the file system cannot take this name", for every
// call that makes a name (create, rename): the engine gives such a file
// another name.
#pragma once

#include <cerrno>

namespace mervola::posix {

// ELOOP: a symbolic link at the last component (O_NOFOLLOW). ENXIO: a FIFO
// without a reader or a device without its hardware (O_NONBLOCK).
inline bool IsBadNameError(int err) {
    return err == ENAMETOOLONG || err == EILSEQ || err == EINVAL || err == ELOOP ||
           err == ENXIO;
}

}  // namespace mervola::posix
