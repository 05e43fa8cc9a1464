#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Conversions between the program's UTF-16 strings and byte encodings that need no code page.
namespace UnicodeText {

// Strict: any malformed, overlong or surrogate sequence makes the whole input invalid.
std::optional<std::u16string> fromUtf8(std::string_view bytes);
// A lone surrogate becomes U+FFFD, so the result is always valid UTF-8.
std::string toUtf8(std::u16string_view text);
// Two bytes per character; an odd byte left at the end is ignored.
std::u16string fromUtf16(std::string_view bytes, bool bigEndian);

// Calls `visit` with each code point of `text` in order; a lone surrogate comes as itself.
template <typename Visit>
void forEachCodePoint(std::u16string_view text, Visit visit) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            visit(0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[++i] - 0xDC00));
        } else {
            visit(char32_t(c));
        }
    }
}
// Appends one code point as one or two UTF-16 units.
void appendUtf16(std::u16string& out, char32_t codePoint);

}  // namespace UnicodeText
