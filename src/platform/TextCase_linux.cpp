/*
 * Lowers text one code point at a time through glibc's wide-character mapping under a C.UTF-8
 * locale made once, so a surrogate pair is mapped as one character.
 */
#include "platform/TextCase.h"

#include <locale.h>
#include <cwctype>

#include "unicode/UnicodeText.h"

namespace {

// glibc's built-in Unicode locale, so that the user's LANG plays no part.
locale_t unicodeLocale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

char32_t lower(char32_t c) {
    const locale_t locale = unicodeLocale();
    // Without that locale, only ASCII goes through the process's current mapping, and every other
    // code point comes back unchanged.
    if (!locale) return c < 0x80 ? static_cast<char32_t>(std::towlower(c)) : c;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale));
}

}  // namespace

std::u16string TextCase::toLower(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    UnicodeText::forEachCodePoint(text,
                                  [&out](char32_t c) { UnicodeText::appendUtf16(out, lower(c)); });
    return out;
}
