/*
 * Finds a free file name for an attachment, creates the file and remembers the name. ChooseCounter
 * and NameTaken only read RunState, so a chosen name is not held until CreateOutputFile has
 * created the file and registered it. When a name is refused, MakeUntitled supplies a substitute
 * and advances untitled_no.
 */
#include "mail/OutputName.h"

#include "text/TextUtil.h"
#include "form/f_main.h"
#include "mail/ExtractPart.h"
#include "platform/ByteWriter.h"
#include "platform/Failure.h"
#include "platform/System.h"

namespace mervola {

namespace {

// The key under which a created file name is remembered for the run.
std::string CreatedKey(const std::string& file_name) {
    return sys::kFileNamesIgnoreCase ? AsciiLower(file_name) : file_name;
}

bool IsBadCharacter(char c) {
    // Where char is signed, the bytes of UTF-8 text from 0x80 up are negative, and without the
    // cast they would count as control characters.
    if (static_cast<unsigned char>(c) < 0x20) return true;
    switch (c) {
        case '\\': case '/': case ':': case '*': case '?':
        case '"': case '<': case '>': case '|':
            return true;
        default:
            return false;
    }
}

std::string CounterText(const OutputName& n) {
    return n.counter < 0 ? std::string() : "(" + std::to_string(n.counter) + ")";
}

}  // namespace

void MakeUntitled(RunState& st, const std::string& type, OutputName& n) {
    n.name = "untitled(" + std::to_string(st.untitled_no) + ")";
    n.extension = ExtensionForType(type);
    ++st.untitled_no;
}

std::string UsedName(const OutputName& n) { return n.name + CounterText(n) + n.extension; }

// Name "doc", counter 0, extension ".txt" and mail_base "m1" give "m1_doc(0).txt" with mt set,
// else "doc(0)_m1.txt".
std::string OutputFileName(const RunState& st, bool mt, const OutputName& n) {
    if (mt) return st.mail_base + "_" + n.name + CounterText(n) + n.extension;
    return n.name + CounterText(n) + "_" + st.mail_base + n.extension;
}

bool NameTaken(const RunState& st, bool mt, const OutputName& n) {
    // The "?" on both sides makes the search match whole names: "?a.txt?" is not found in
    // "?aa.txt?". HoldsBadCharacter keeps "?" out of the names registered here.
    return st.used_names.find("?" + UsedName(n) + "?") != std::string::npos ||
           st.created_names.count(CreatedKey(OutputFileName(st, mt, n))) != 0;
}

bool ChooseCounter(const RunState& st, bool mt, OutputName& n) {
    n.counter = -1;
    if (!NameTaken(st, mt, n)) return true;
    // When no number is free, counter is left at 255, one past kLastCounter.
    for (n.counter = 0; n.counter <= kLastCounter; ++n.counter)
        if (!NameTaken(st, mt, n)) return true;
    return false;
}

bool HoldsBadCharacter(const OutputName& n) {
    for (const std::string* part : {&n.name, &n.extension})
        for (const char c : *part)
            if (IsBadCharacter(c)) return true;
    return false;
}

void CreateOutputFile(FMain& f, bool mt, const std::string& type, OutputName& n, ByteWriter& out) {
    RunState& st = f.st;
    bool fell_back = false;
    for (;;) {
        try {
            if (HoldsBadCharacter(n)) throw Failure(kFailBadFileName, "bad file name");
            out.Create(sys::Join(st.out_folder, OutputFileName(st, mt, n)));
            break;
        } catch (const Failure& e) {
            if (e.Number() != kFailBadFileName || fell_back) throw;
            fell_back = true;
            // The counter stays; a fallback that is taken as well takes the next number.
            do MakeUntitled(st, type, n);
            while (NameTaken(st, mt, n));
        }
    }
    // Reached only once Create has succeeded, so a refused name is not registered; n may hold the
    // untitled name by now.
    st.used_names += UsedName(n) + "?";
    st.created_names.insert(CreatedKey(OutputFileName(st, mt, n)));
}

}  // namespace mervola
