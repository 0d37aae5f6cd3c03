// What the scan of one mail keeps while it reads: the line, its number, the
// boundary stack and the message being assembled; reset when a mail is opened.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "mail/BoundaryStack.h"
#include "mail/MailReader.h"
#include "mail/OutputFolder.h"
#include "mail/ScanSink.h"

namespace mervola {

// How mails are read: as the strict rules have it (all off), or in the
// extended mode (拡張モード, Extended()), which also takes what real mail needs
// beyond them. entities chooses the reader; the others are what the entity
// parser takes, one concern each, so that each can be tried alone. The strict
// walker reads none of them.
struct ScanOptions {
    bool entities = false;           // MIME entities (header, body) instead of the walker's lines
    bool rfc2231_names = false;      // names from the parsed Content-Disposition and Content-Type
    bool other_encodings = false;    // named parts in quoted-printable, 7bit, 8bit, binary, unknown
    bool uuencode = false;           // begin ... end blocks in texts, x-uuencode parts
    bool attached_messages = false;  // message/rfc822 parts read as entities
    bool padded_delimiters = false;  // blanks and tabs after a delimiter line
    bool tnef = false;               // the attachments inside winmail.dat parts

    static ScanOptions Extended() { return {true, true, true, true, true, true, true}; }
};

// The decoded attached messages (message/rfc822 in base64) held in memory at
// once, all levels of one mail together; a larger one is written out whole.
inline constexpr std::size_t kAttachedMessagesInMemory = std::size_t{16} << 20;

struct ScanContext {
    ScanContext(MailReader& reader, OutputFolder& output_folder, ScanSink& report_sink)
        : mail(reader), output(output_folder), sink(report_sink) {}

    MailReader& mail;        // the mail being scanned
    OutputFolder& output;
    ScanSink& sink;
    ScanOptions options;

    std::string cur_line;    // the line last read
    std::int64_t line_no = 0;  // number of cur_line, from 1
    std::array<std::string, 4> boundaries;  // entry 0 the top level
    int depth = 0;           // innermost boundary; -1 closed, 4 overflowed
    std::string report_msg;  // the message being assembled
    // cur_line was read ahead and counted, and is the next line to look at:
    // the walker's after the blank lines before a body, the entity parser's
    // as a body's first line when its header ran straight into it.
    bool line_pending = false;

    // The entity parser's boundaries, outermost first: any of their delimiters
    // ends a body (empty for the strict walker and a single-part mail).
    BoundaryStack open_boundaries;
    // Room left for attached messages decoded into memory in this mail.
    std::size_t message_room = kAttachedMessagesInMemory;
};

}  // namespace mervola
