// UTF-8 texts to the UTF-16 of the wide API and back.
#pragma once

#include <string>
#include <string_view>

namespace mervola::win {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);
// A path for the wide file calls: Widen after sys::WindowsLongPath.
std::wstring WidePath(std::string_view utf8);

}  // namespace mervola::win
