#include "fuzz/CheckedSink.h"

#include <array>
#include <string_view>

#include "fuzz/FuzzCheck.h"

namespace mervola::fuzz {

namespace {

// What follows a part's name: the endings of the body, the refusals of the
// name, and the failures with their number.
// The extended mode adds a note in parentheses to some ("ok!(skipped 3 chr)",
// "ok!(quoted-printable)", "not found data end mark!(7bit)"); a TNEF
// attachment cut off by its stream's damage ends with the damage and its offset.
constexpr std::array<std::string_view, 9> kPartEndings = {
    "ok!", "found abnormal chr in base64!", "not found base64 data end mark!",
    "same file name 255 over!", "not found uuencode end mark!", "not found data end mark!",
    "TNEF attribute over data end!", "TNEF data cut!", "TNEF attachments over 1000!"};
constexpr std::string_view kFailurePrefix = "(不明エラー)*";

bool EndsWithFailure(std::string_view line) {
    std::size_t digits = 0;
    while (digits < line.size() && line[line.size() - 1 - digits] >= '0' &&
           line[line.size() - 1 - digits] <= '9')
        ++digits;
    if (digits == 0) return false;
    std::string_view rest = line.substr(0, line.size() - digits);
    if (rest.ends_with('-')) rest.remove_suffix(1);
    return rest.ends_with(kFailurePrefix);
}

// The line number of "(0000012)->" right after the mail's name, or -1.
std::int64_t LineNumberOf(std::string_view message, std::string_view mail_name) {
    std::string_view rest = message.substr(mail_name.size());
    if (rest.size() < 9 || rest[0] != '(' || rest[8] != ')') return -1;
    std::int64_t n = 0;
    for (std::size_t i = 1; i < 8; ++i) {
        if (rest[i] < '0' || rest[i] > '9') return -1;
        n = n * 10 + (rest[i] - '0');
    }
    return n;
}

}  // namespace

bool EndsWithPartEnding(const std::string& line) {
    std::string_view l(line);
    for (int note = 0; note < 2; ++note) {
        for (const std::string_view e : kPartEndings)
            if (l.ends_with(e)) return true;
        // Once more without a note in parentheses at the end.
        const std::size_t open = l.rfind('(');
        if (!l.ends_with(')') || open == std::string_view::npos) break;
        l = l.substr(0, open);
    }
    return EndsWithFailure(line);
}

bool IsMailCode(ReportCode c) {
    // 30 is the list's threshold and 99 the run's own lines: no mail step ends with them.
    switch (c) {
        case code::kOkPadOrEmpty: case code::kOkBoundary: case code::kWalkerBoundary:
        case code::kPartBoundary: case code::kEndMark: case code::kBase64NoBoundary:
        case code::kNoAttachmentInfo: case code::kNoEncoding: case code::kNotBase64:
        case code::kHeaderUnterminated: case code::kBodyUnterminated:
        case code::kAbnormalChar: case code::kNameExhausted: case code::kBoundaryOverflow:
        case code::kTnefDamaged: case code::kUnexpected:
            return true;
        default:
            return false;
    }
}

std::int64_t CountLines(const std::string& bytes) {
    std::int64_t lines = 0;
    bool open = false;  // a line has begun and not ended
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            ++lines;
            open = false;
        } else {
            open = true;
        }
    }
    return lines + (open ? 1 : 0);
}

void CheckedSink::CheckMessage(const std::string& message) {
    Require(message.starts_with(mail_name_), "message without the mail's name", message);
    Require(IsUtf8(message), "message is not UTF-8", message);
    const std::int64_t line = LineNumberOf(message, mail_name_);
    if (line < 0) return;
    Require(line >= last_line_, "line number went back", message);
    Require(line <= line_count_, "line number past the mail's end", message);
    last_line_ = line;
}

void CheckedSink::Report(const std::string& message, ReportCode code) {
    Require(IsMailCode(code), "unknown report code", message);
    CheckMessage(message);
    const bool listed = !commit_.Ended();
    const std::size_t before = host_.list.size();
    commit_.Report(message, code);
    if (listed) {
        Require(host_.list.size() == before + 1, "message not listed", message);
        Require(host_.list.back() == message, "message listed changed", message);
    }
}

ReportCode CheckedSink::Part(PartResult&& part) {
    Require(IsMailCode(part.code), "unknown part code", part.head);
    Require(part.file || part.create_failure, "part without file or failure", part.head);
    CheckMessage(part.head);
    const std::string head = part.head;
    const bool listed = !commit_.Ended();
    const std::size_t before = host_.list.size();
    const ReportCode ended = commit_.Part(std::move(part));
    Require(IsMailCode(ended), "unknown code from the commit", head);
    if (!listed) return ended;
    Require(host_.list.size() == before + 1, "part not listed once", head);
    const std::string& line = host_.list.back();
    Require(line.starts_with(head), "part's line lost its head", line);
    Require(EndsWithPartEnding(line), "part's line without a part ending", line);
    return ended;
}

void CheckedSink::Notice(const std::string& text) { commit_.Notice(text); }

}  // namespace mervola::fuzz
