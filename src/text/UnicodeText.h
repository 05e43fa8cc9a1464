#pragma once

#include <optional>
#include <string>
#include <string_view>

// Conversions between the program's UTF-16 strings and byte encodings that need no code page.
class UnicodeText {
public:
    // Strict: any malformed, overlong or surrogate sequence makes the whole input invalid.
    static std::optional<std::u16string> fromUtf8(std::string_view bytes);
    // A lone surrogate becomes U+FFFD, so the result is always valid UTF-8.
    static std::string toUtf8(std::u16string_view text);
    // Two bytes per character; an odd byte left at the end is ignored.
    static std::u16string fromUtf16(std::string_view bytes, bool bigEndian);
};
