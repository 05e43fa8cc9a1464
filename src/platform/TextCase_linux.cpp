#include "platform/TextCase.h"

#include <locale.h>
#include <clocale>
#include <cwctype>

namespace {

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// glibc's built-in Unicode locale, so that the user's LANG plays no part.
locale_t unicodeLocale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

char32_t lower(char32_t c) {
    const locale_t locale = unicodeLocale();
    if (!locale) return c < 0x80 ? static_cast<char32_t>(std::towlower(c)) : c;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale));
}

void append(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
}

}  // namespace

std::u16string TextCase::toLower(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            append(out, lower(0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[++i] - 0xDC00)));
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            out += c;
        } else {
            append(out, lower(c));
        }
    }
    return out;
}
