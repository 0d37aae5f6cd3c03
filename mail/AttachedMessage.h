// An attached message (message/rfc822) whose body is base64, in the extended
// mode: decoded into memory, up to a bound, and scanned as a mail of its own
// within the walker's nesting limit; one larger than the bound is written out
// whole as an attachment instead, so memory stays bounded for any input.
#pragma once

#include <cstddef>
#include <string>

#include "mail/ExtendedEntity.h"
#include "mail/ScanContext.h"

namespace mervola {

inline constexpr std::size_t kAttachedMessageInMemory = 16u << 20;

bool IsAttachedMessage(const std::string& type);

// The part's body follows cur_line; report_msg is the walker's head for the
// part. Its messages begin with that head; an attached message too large to
// hold is reported as a part (untitled: ".eml"). Returns the code that ends
// the part for the walker.
ExtendedPartEnd TakeAttachedMessage(ScanContext& ctx, const Entity& e,
                                    std::size_t bound = kAttachedMessageInMemory);

}  // namespace mervola
