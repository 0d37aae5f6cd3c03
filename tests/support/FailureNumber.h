// The number of the Failure a call ends with (0 when it succeeds), and the
// platform calls the tests ask it of most.
#pragma once

#include <string>

#include "platform/Failure.h"
#include "platform/RawFile.h"

namespace mervola::test {

int FailureNumber(const auto& call) {
    try {
        call();
        return 0;
    } catch (const Failure& e) {
        return e.Number();
    }
}

// A create with mode, then bytes written and the file closed.
inline int CreateNumber(const std::string& path, CreateMode mode, const std::string& bytes = "new") {
    return FailureNumber([&] {
        OutputFile out;
        out.Create(path, mode);
        out.Write(bytes.data(), bytes.size());
        out.Close();
    });
}

inline int OpenNumber(const std::string& path) {
    return FailureNumber([&] {
        InputFile in;
        in.Open(path);
    });
}

}  // namespace mervola::test
