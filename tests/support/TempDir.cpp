/*
 * Creates a uniquely named folder under the system's temporary path and removes it with its
 * contents on destruction. The path is held as text and converted through sys at each file system
 * call, with names resolved by Join. Failures to create, read or write are thrown as exceptions,
 * so a broken setup cannot pass for a test result.
 */
#include "tests/support/TempDir.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/System.h"

namespace fs = std::filesystem;

namespace mervola::test {

TempDir::TempDir() {
    static std::atomic<unsigned> serial{0};
    std::random_device rd;
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path p = base / ("mervola-test-" + std::to_string(rd()) + "-" +
                                   std::to_string(serial++));
        // False means that the folder already exists, so another name is tried; other errors throw
        // at once. The serial keeps names apart within the process even if the random numbers
        // repeat.
        if (fs::create_directory(p)) {
            path_ = sys::FromFsPath(p);
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form reports a failed removal without throwing, which a destructor must not
    // do.
    fs::remove_all(sys::ToFsPath(path_), ec);
}

std::string TempDir::Join(const std::string& name) const { return sys::Join(path_, name); }

void TempDir::Write(const std::string& name, const std::string& bytes) const {
    const fs::path p = sys::ToFsPath(Join(name));
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open is caught here too, because writing to an unopened stream leaves it in a
    // failed state.
    if (!out) throw std::runtime_error("cannot write " + name);
}

std::string TempDir::Read(const std::string& name) const {
    std::ifstream in(sys::ToFsPath(Join(name)), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + name);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool TempDir::Exists(const std::string& name) const {
    std::error_code ec;
    return fs::exists(sys::ToFsPath(Join(name)), ec);
}

std::vector<std::string> TempDir::Names(const std::string& sub) const {
    std::vector<std::string> names;
    const std::string dir = sub.empty() ? path_ : Join(sub);
    for (const auto& e : fs::directory_iterator(sys::ToFsPath(dir)))
        names.push_back(sys::FromFsPath(e.path().filename()));
    // Directory iteration has no specified order, so tests could not compare the list without
    // this.
    std::sort(names.begin(), names.end());
    return names;
}

std::string CrLf(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

}  // namespace mervola::test
