/*
 * Builds the names of a mail's output files and finds ones still free. A candidate is tried
 * without a counter, then with rising ones, against both the mail's own names and the run's.
 * Choosing records nothing, so RegisterName must enter a name in both before the next is chosen.
 */
#include "run/OutputName.h"

#include <algorithm>

#include "mail/ExtractPart.h"
#include "platform/System.h"
#include "text/ControlCharacters.h"
#include "text/TextUtil.h"
#include "text/Utf8.h"

namespace mervola {

namespace {

bool IsBadCharacter(char c) {
    // Where char is signed, a byte from 0x80 up is negative and would pass for a control character
    // below 0x20 without the cast.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return true;  // control characters, DEL included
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

bool UsedInMail(const MailNaming& m, const std::string& used) {
    // With "a" and "b" registered the text is "?a?b?", so "a?b" counts as used although the set
    // does not hold it.
    if (used.find('?') == std::string::npos) return m.used_set.count(used) != 0;
    return m.used_names.find("?" + used + "?") != std::string::npos;
}

}  // namespace

CreatedNames::CreatedNames(bool folds_case)
    : key_(folds_case ? sys::FoldedFileNameKey : sys::FileNameKey) {}

std::int64_t CreatedNames::LengthOf(const std::string& file_name) const {
    const auto it = keys_.find(key_(file_name));
    return it == keys_.end() ? -1 : it->second.length;
}

CreatedNames::Listed CreatedNames::MarkListed(const std::string& file_name) {
    const auto it = keys_.find(key_(file_name));
    if (it == keys_.end()) return {};
    // Copied before the mark is set, so the first listing of a key still gives listed_before as
    // false.
    const Listed listed{it->second.length, it->second.listed != 0};
    it->second.listed = 1;
    return listed;
}

bool CreatedNames::AllListed() const {
    return std::all_of(keys_.begin(), keys_.end(), [](const auto& k) { return k.second.listed; });
}

void MakeUntitled(MailNaming& m, const std::string& type, OutputName& n) {
    n.name = "untitled(" + std::to_string(m.untitled_no) + ")";
    n.extension = ExtensionForType(type);
    ++m.untitled_no;
}

std::string UsedName(const OutputName& n) { return n.name + CounterText(n) + n.extension; }

std::string OutputFileName(const MailNaming& m, const OutputName& n) {
    if (m.rule_mt) return m.mail_base + "_" + n.name + CounterText(n) + n.extension;
    return n.name + CounterText(n) + "_" + m.mail_base + n.extension;
}

bool NameTaken(const MailNaming& m, const CreatedNames& created, const OutputName& n) {
    return UsedInMail(m, UsedName(n)) || created.Has(OutputFileName(m, n));
}

bool ChooseCounter(const MailNaming& m, const CreatedNames& created, OutputName& n) {
    n.counter = -1;
    if (!NameTaken(m, created, n)) return true;
    // Counter 0 is the first suffix: "a.txt" taken leads to "a(0).txt", then "a(1).txt". When all
    // fail, n.counter is left at 255, which is no usable name.
    for (n.counter = 0; n.counter <= kLastCounter; ++n.counter)
        if (!NameTaken(m, created, n)) return true;
    return false;
}

bool HoldsBadCharacter(const OutputName& n) {
    for (const std::string* part : {&n.name, &n.extension}) {
        for (std::size_t i = 0; i < part->size();) {
            char32_t cp = 0;
            const std::size_t length = utf8::SequenceLength(*part, i, &cp);
            // Longer sequences are judged by code point, since their bytes look harmless one by
            // one: the C1 control U+0085 is C2 85 in UTF-8, and IsBadCharacter accepts both bytes.
            if (length == 1 ? IsBadCharacter((*part)[i]) : IsC1Control(cp) || IsBidiControl(cp))
                return true;
            i += length;
        }
    }
    return false;
}

void RegisterName(MailNaming& m, CreatedNames& created, const OutputName& n, std::int64_t length) {
    const std::string used = UsedName(n);
    m.used_names += used + "?";
    m.used_set.insert(used);
    created.Add(OutputFileName(m, n), length);
}

}  // namespace mervola
