/*
 * Swaps the case of ASCII letters alone; the bytes of multi-byte UTF-8 characters pass unchanged,
 * so "aÉ1b" becomes "AÉ1B".
 */
#include "platform/HeldFolder.h"

namespace mervola {

std::string CaseSwapped(std::string name) {
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    return name;
}

}  // namespace mervola
