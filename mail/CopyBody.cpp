#include "mail/CopyBody.h"

#include "mail/BodyLines.h"
#include "mail/OutputBuffer.h"
#include "text/Hex.h"

namespace mervola {

namespace {

// Quoted-printable, a chunk at a time: "=XY" is a byte, "=" at the end of a
// line joins it to the next, blanks at the end of a line are dropped.
class QpDecoder {
public:
    explicit QpDecoder(OutputBuffer& w) : w_(w) {}

    void Bytes(std::string_view bytes) {
        for (const char c : bytes) Byte(c);
    }
    // The line has ended: true when its line end is a hard one.
    bool LineEnd() {
        const bool soft = state_ == State::Equals;
        if (state_ == State::Hex) Literal();
        blanks_.clear();
        state_ = State::Text;
        return !soft;
    }
    // The body has ended within a line.
    void End() {
        if (state_ == State::Hex) Literal();
        blanks_.clear();
        state_ = State::Text;
    }

private:
    enum class State { Text, Equals, Hex };

    void Byte(char c) {
        switch (state_) {
            case State::Text:
                if (c == ' ' || c == '\t') {
                    // Held until something follows on the line; bounded.
                    if (blanks_.size() == kMaxBlanks) {
                        w_.Put(blanks_);
                        blanks_.clear();
                    }
                    blanks_ += c;
                    return;
                }
                w_.Put(blanks_);
                blanks_.clear();
                if (c == '=') {
                    state_ = State::Equals;
                } else {
                    w_.Put(c);
                }
                return;
            case State::Equals:
                if (c == ' ' || c == '\t') return;  // "=" then padding: still a soft break
                if (HexValue(c) >= 0) {
                    hex_ = c;
                    state_ = State::Hex;
                    return;
                }
                w_.Put('=');
                state_ = State::Text;
                Byte(c);
                return;
            case State::Hex:
                state_ = State::Text;
                if (HexValue(c) >= 0) {
                    w_.Put(static_cast<char>(HexValue(hex_) * 16 + HexValue(c)));
                    return;
                }
                Literal();
                Byte(c);
                return;
        }
    }
    void Literal() {
        w_.Put('=');
        w_.Put(hex_);
    }

    static constexpr std::size_t kMaxBlanks = 4096;
    OutputBuffer& w_;
    State state_ = State::Text;
    char hex_ = 0;
    std::string blanks_;
};

}  // namespace

BodyEnding CopyBody(ScanContext& ctx, PartFile& out, const std::string& boundary,
                    bool quoted_printable, const std::string& label) {
    BodyLines lines(ctx, boundary);
    OutputBuffer w(out);
    QpDecoder qp(w);
    std::string line_end;  // of the line before, written once another line follows
    BodyChunk chunk;
    for (;;) {
        switch (lines.Next(chunk)) {
            case BodyLines::Step::Delimiter:
                w.Close();
                return {code::kOkBoundary, "ok!(" + label + ")"};
            case BodyLines::Step::End:
                if (quoted_printable) qp.End();
                w.Put(line_end);
                w.Close();
                if (boundary.empty()) return {code::kOkPadOrEmpty, "ok!(" + label + ")"};
                return {code::kBodyUnterminated, "not found data end mark!(" + label + ")"};
            case BodyLines::Step::Data:
                break;
        }
        if (chunk.first) {
            w.Put(line_end);
            line_end.clear();
        }
        if (quoted_printable) {
            qp.Bytes(chunk.bytes);
            if (chunk.last && qp.LineEnd()) line_end = chunk.line_end;
        } else {
            w.Put(chunk.bytes);
            if (chunk.last) line_end = chunk.line_end;
        }
        w.Flush();
    }
}

}  // namespace mervola
