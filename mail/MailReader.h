// The mail, read line by line from its source. The source is read in large
// blocks; a line is handed out as its raw CP932 bytes, and as UTF-8 text
// decoded from them for a reader that asks. A line ends at CR, CR LF or LF;
// the end is reached once the last line has been read. One reader (and its
// block buffer) serves mail after mail. No line is held longer than kMaxLine
// bytes: a longer one is a failure, or comes in pieces to a reader that can
// take them, so memory stays bounded whatever the input.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mail/MailSource.h"
#include "mail/ReadWatch.h"

namespace mervola {

// A piece of a line, as NextLinePiece hands it out: the line is read in pieces
// of at most one block, so that no line of any length is held whole.
struct LinePiece {
    std::string_view bytes;     // raw CP932 bytes of the line, without its line end
    bool first = false;         // the piece begins a line
    bool last = false;          // the line ends after it (its line end follows)
    std::string_view line_end;  // "\r\n", "\r", "\n" as in the mail; "" unless last
};

class MailReader {
public:
    // The longest line held whole, in bytes without the line end.
    static constexpr std::size_t kMaxLine = std::size_t{1} << 20;

    MailReader();

    // Starts reading source, which must outlive the reading (until Close).
    void Open(MailSource& source);
    void Close() noexcept;
    bool IsOpen() const { return source_ != nullptr; }

    // Called every ReadWatch::kEvery bytes of each mail read from now on,
    // before the next block is read (nullptr: none); what it throws ends the
    // reading.
    void SetWatch(ReadWatch* watch) { watch_ = watch; }
    ReadWatch* Watch() const { return watch_; }

    // True once no line is left (at once for an empty file).
    bool AtEnd();

    // Reads the next line into text (its capacity is reused). Returns false,
    // leaving text unchanged, when no line is left. Throws Failure on a read
    // error, and Failure(kFailValueRange) for a line longer than kMaxLine.
    bool ReadLine(std::string& text) {
        if (!NextLine()) return false;
        LineText(text);
        return true;
    }

    // The two halves of ReadLine, for a reader that needs only the bytes of
    // most lines: NextLine moves to the next line (false when none is left),
    // LineText gives the text of the line last moved to.
    bool NextLine();
    void LineText(std::string& text) const;

    // NextLine for a reader that can take a line of any length in pieces: a
    // line longer than kMaxLine is no failure; RawLine, LineIsAscii and
    // LineText then give its first kMaxLine bytes, LineIsCut is true, and the
    // rest comes from NextPiece.
    bool NextLineOrHead();

    // For a reader that finds its own line ends (the base64 body decoder, whose
    // test for data characters stops at CR and LF anyway): the bytes from the
    // next line's start to the end of the block, after AtEnd returned false;
    // and TakeAsciiLines, which takes lines of those bytes, all ASCII: the
    // ones before the last, with their line ends, are the first `before`
    // bytes, the last is n bytes after them with a CR or LF right after it
    // (before + n < BlockRest().size()). That last line is then the line last
    // read.
    std::string_view BlockRest() const { return {buffer_.data() + pos_, len_ - pos_}; }
    void TakeAsciiLines(std::size_t before, std::size_t n);
    bool LineIsCut() const { return cut_; }

    // The next piece of the rest of a cut line (at most one block, valid until
    // the reader moves on) and whether it is pure ASCII. False once the line
    // has ended (its line end read), and at once for a line that is not cut.
    // The head stays in RawLine. AtEnd and the next line skip what is left.
    bool NextPiece(std::string_view& piece, bool& ascii);

    // The line last read as raw CP932 bytes, and whether it was pure ASCII
    // (then the text is the bytes themselves, unconverted). The bytes stay
    // valid until the next line is read, the file is opened or closed, or
    // AtEnd finds a line left (an AtEnd that returns true keeps them).
    std::string_view RawLine() const { return raw_view_; }
    bool LineIsAscii() const { return ascii_; }

    // The next piece of the mail: the rest of the current line up to its
    // end or to the end of the block. False when no byte is left. A line that
    // the file ends without a line end gives a last piece that is not marked
    // last; the next call returns false. The bytes stay valid as RawLine's,
    // and LineText gives the piece's text when it is a whole line.
    bool NextLinePiece(LinePiece& piece);

private:
    bool Fill();
    bool ReadLineBytes(bool may_cut);
    void TakeLineEnd();
    void SkipRest();

    MailSource* source_ = nullptr;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool eof_ = false;
    bool skip_lf_ = false;  // a CR ended the last line; a LF right after it belongs to it
    std::string raw_;            // a line that spans two blocks is assembled here
    std::string_view raw_view_;  // the last line: in buffer_ or in raw_
    bool ascii_ = true;
    bool cut_ = false;  // the last line passed kMaxLine and has bytes left to read
    bool in_line_ = false;  // NextLinePiece stopped inside a line
    ReadWatch* watch_ = nullptr;
    std::size_t unwatched_ = 0;  // bytes of the mail read since the watch was last called
};

}  // namespace mervola
