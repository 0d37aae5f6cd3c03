// Both programs carry a version resource that says the project version.
#include <gtest/gtest.h>

#include "platform/win32/WinApi.h"

#include <winver.h>

#include <string>
#include <vector>

#include "Version.h"
#include "platform/win32/WinText.h"

namespace mervola {
namespace {

// Reads the version resource out of the two built programs and compares it with the project's
// version macros. ReadVersion fills one VersionInfo per program, and found stays false when the
// resource cannot be read, which stops the test before it compares empty fields. The version
// stands in the resource twice, as text and as a number, so both are checked.
struct VersionInfo {
    bool found = false;
    std::string file_version, product_version, name;
    DWORD fixed_ms = 0;
};

VersionInfo ReadVersion(const std::wstring& exe) {
    VersionInfo v;
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    if (size == 0) return v;
    std::vector<char> data(size);
    if (!::GetFileVersionInfoW(exe.c_str(), 0, size, data.data())) return v;
    v.found = true;
    const auto text = [&](const wchar_t* key) {
        void* value = nullptr;
        UINT length = 0;
        // Looked up under this one language and code page block; strings stored under another come
        // back empty.
        const std::wstring path = std::wstring(L"\\StringFileInfo\\041104B0\\") + key;
        if (!::VerQueryValueW(data.data(), path.c_str(), &value, &length) || length == 0) return std::string();
        // The value points into data, so it is copied into a string before data goes.
        return win::Narrow(static_cast<const wchar_t*>(value));
    };
    v.file_version = text(L"FileVersion");
    v.product_version = text(L"ProductVersion");
    v.name = text(L"OriginalFilename");
    void* fixed = nullptr;
    UINT length = 0;
    // The path "\" asks for the fixed part; fixed_ms stays 0 when it is absent or too short.
    if (::VerQueryValueW(data.data(), L"\\", &fixed, &length) && length >= sizeof(VS_FIXEDFILEINFO))
        v.fixed_ms = static_cast<const VS_FIXEDFILEINFO*>(fixed)->dwFileVersionMS;
    return v;
}

TEST(VersionResource, BothProgramsSayTheProjectVersion) {
    const struct {
        const wchar_t* path;
        const char* name;
    } programs[] = {{MERVOLA_WINDOW_EXE, "Mervola.exe"}, {MERVOLA_CLI_EXE, "mervola-cli.exe"}};
    for (const auto& p : programs) {
        SCOPED_TRACE(p.name);
        const VersionInfo v = ReadVersion(p.path);
        ASSERT_TRUE(v.found);
        EXPECT_EQ(v.file_version, MERVOLA_VERSION);
        EXPECT_EQ(v.product_version, MERVOLA_VERSION);
        EXPECT_EQ(v.name, p.name);
        // MAKELONG takes the low word first, so the major number lands in the high word: 1 and 2
        // give 0x00010002.
        EXPECT_EQ(v.fixed_ms, static_cast<DWORD>(MAKELONG(MERVOLA_VERSION_MINOR, MERVOLA_VERSION_MAJOR)));
    }
}

}  // namespace
}  // namespace mervola
