// The header block of a MIME entity, for the entity parser: header fields
// unfolded as RFC 5322 has them, and of them only the three that shape the
// entity kept (Content-Type, Content-Disposition, Content-Transfer-Encoding),
// read with the parameter syntax of RFC 2045 and RFC 2231.
#pragma once

#include <cstddef>
#include <string>

#include "mail/PartName.h"
#include "mail/ScanContext.h"

namespace mervola {

// The most bytes one header block may take, line ends not counted; past it
// the mail fails with the reader's failure for a value out of range (6).
inline constexpr std::size_t kMaxEntityHeader = std::size_t{1} << 20;

struct EntityHeader {
    bool has_type = false;
    std::string type;          // "type/subtype" in lower case; "" when none was given
    std::string boundary;      // a multipart type's boundary parameter; "" otherwise
    std::string encoding;      // as written, blanks trimmed, as text (for the messages)
    std::string encoding_key;  // the same in lower case
    bool attachment = false;   // Content-Disposition: attachment
    PartName name;

    bool IsMultipart() const { return !boundary.empty(); }
};

enum class HeaderEnd {
    Body,       // the empty line, or a first body line (ctx.line_pending)
    Delimiter,  // a delimiter of an open boundary, in cur_line: the entity has no body
    End,        // the mail ended within the header
};

// Reads the header block from the next line on. Throws Failure(6) past
// kMaxEntityHeader, and what the reader throws.
HeaderEnd ReadEntityHeader(ScanContext& ctx, EntityHeader& h);

}  // namespace mervola
