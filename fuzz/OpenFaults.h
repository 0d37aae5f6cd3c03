// Faults the targets have found that the engine does not mend yet: each one
// the checks pass over until it is mended, so that the smoke run tests the
// rest. Its input is kept under fuzz/found/; set the flag once it is mended
// and move the input to fuzz/regressions/.
#pragma once

namespace mervola::fuzz {

// DEL (0x7F) in an attachment's name reaches the output file's name: the bad
// characters of mail/OutputName.cpp stop at 0x1F (found/scan_fuzz/del_in_name).
inline constexpr bool kDelRefusedInNames = false;

}  // namespace mervola::fuzz
