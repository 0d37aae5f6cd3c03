// The base64 body of one part, decoded into its output file.
#pragma once

#include "run/RunState.h"

namespace mervola {

class FMain;
class ByteWriter;

// Reads body lines until an ending; out is closed on every ending. A failure
// (a double-byte character, a refused write) propagates with out closed.
ReportCode DecodeBody(FMain& f, ByteWriter& out);

}  // namespace mervola
