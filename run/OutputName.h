// The names of one mail's output files: a name free in this mail and in this
// run, under rule MT or TM, with the untitled fallback for a bad name. Names
// are given in the mails' order, where the parts are committed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace mervola {

struct OutputName {
    std::string name;       // without counter and extension
    std::string extension;  // with its leading ".", or empty
    int counter = -1;       // -1 while the name is free; else 0 to 254
};

inline constexpr int kLastCounter = 254;

// What one mail's naming keeps from part to part.
struct MailNaming {
    std::string mail_base;      // the mail file's name without its extension
    bool rule_mt = true;        // MT: mail_base + "_" + name; TM: name + "_" + mail_base
    std::int64_t untitled_no = 0;
    // "?" + one "name?" entry per output file of this mail, and the same
    // entries as a set: a name is looked up in the set unless it holds a "?",
    // which can match across entries of the text.
    std::string used_names = "?";
    std::unordered_set<std::string> used_set;
};

// Output file names created in this run, under the output file system's key
// for a name: attachments of one run never replace one another. Two names
// with one key are one file there: Windows ignores case, also of non-ASCII
// letters, and drops trailing dots and blanks; elsewhere names are compared
// as they are unless the output folder was found to fold case. Each name
// keeps the length the run gave its file.
class CreatedNames {
public:
    explicit CreatedNames(bool folds_case = false);

    bool Has(const std::string& file_name) const { return keys_.count(key_(file_name)) != 0; }
    // length: the file's once written, -1 when not known.
    void Add(const std::string& file_name, std::int64_t length = -1) {
        keys_.emplace(key_(file_name), File{length, 0});
    }
    // Takes back a name Add added (the name was free before).
    void Remove(const std::string& file_name) { keys_.erase(key_(file_name)); }

    // The length the run gave the file of that name's key; -1 when it named
    // none or does not know.
    std::int64_t LengthOf(const std::string& file_name) const;

    // What a listing of the output folder finds of the run's files.
    struct Listed {
        std::int64_t length = -1;    // as LengthOf gives it
        bool listed_before = false;  // another name of the listing had that key
    };
    // Marks the file of that name's key as listed.
    Listed MarkListed(const std::string& file_name);
    // Whether every file of the run was marked.
    bool AllListed() const;

private:
    // One word a name: the fields' types are of one size, so that Windows'
    // layout packs them too.
    struct File {
        std::int64_t length : 63;  // room for any file's
        std::uint64_t listed : 1;
    };
    static_assert(sizeof(File) == sizeof(std::int64_t));

    std::string (*key_)(std::string_view);
    std::unordered_map<std::string, File> keys_;
};

// Makes n the next untitled name of this mail, with the extension for type.
void MakeUntitled(MailNaming& m, const std::string& type, OutputName& n);

// The name as used in this mail: name, "(" + counter + ")" if any, extension.
std::string UsedName(const OutputName& n);
// The output file's name (without folder).
std::string OutputFileName(const MailNaming& m, const OutputName& n);
// Taken: used in this mail, or created earlier in this run.
bool NameTaken(const MailNaming& m, const CreatedNames& created, const OutputName& n);
// Sets the first free counter; false when all 255 are taken.
bool ChooseCounter(const MailNaming& m, const CreatedNames& created, OutputName& n);
// A name, counter or extension the file system must never see: NUL, a control
// character (DEL, C1 controls and the bidirectional controls too), or one of
// \ / : * ? " < > |.
bool HoldsBadCharacter(const OutputName& n);
// Registers n, just given to a file of length bytes (-1: not known), for this
// mail and for the run.
void RegisterName(MailNaming& m, CreatedNames& created, const OutputName& n, std::int64_t length);

}  // namespace mervola
