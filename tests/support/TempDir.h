// A real temporary folder for one test, removed afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mervola::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder as a UTF-8 text, without a trailing separator.
    const std::string& Path() const { return path_; }
    std::string Join(const std::string& name) const;

    // Writes bytes to a file of this folder (name may contain subfolders).
    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;
    // Names of the files and folders in a subfolder ("" for this one), sorted.
    std::vector<std::string> Names(const std::string& sub = "") const;

private:
    std::string path_;
};

// Joins lines with CR LF, each line ended by it.
std::string CrLf(const std::vector<std::string>& lines);

}  // namespace mervola::test
