#pragma once

#include <string>
#include <string_view>

// The core speaks UTF-16 as char16_t and UTF-8 as char; Win32 speaks UTF-16 as wchar_t, which is
// the same 16-bit unit on Windows.
namespace WideText {

inline const wchar_t* of(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}
inline std::u16string toU16(std::wstring_view text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.data()), text.size());
}
// Malformed bytes become U+FFFD rather than failing: the text is only shown.
std::wstring fromUtf8(std::string_view text);

}  // namespace WideText
