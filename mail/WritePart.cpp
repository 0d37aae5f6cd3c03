/*
 * Splits a file name into bare name and extension: "a.tar.gz" gives "a.tar" and ".gz", while
 * ".txt" stays a name without extension.
 */
#include "mail/WritePart.h"

#include "mail/ExtractPart.h"

namespace mervola {

void NamePart(PartResult& part, const std::string& raw_name, std::string type) {
    std::string name = raw_name;
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot >= 1) {
        part.extension = name.substr(dot);
        name.resize(dot);
    }
    part.untitled = name.empty();
    part.name = BareFileName(name);
    part.type = std::move(type);
}

}  // namespace mervola
