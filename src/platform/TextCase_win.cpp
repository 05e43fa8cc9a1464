/*
 * Lowers text with the Windows invariant-locale mapping in two calls: the first asks for the
 * output length, the second fills a buffer of exactly that size.
 */
#include "platform/TextCase.h"

#include <windows.h>

std::u16string TextCase::toLower(std::u16string_view text) {
    if (text.empty()) return {};
    const auto* source = reinterpret_cast<const wchar_t*>(text.data());
    const int length = static_cast<int>(text.size());
    // The invariant locale's mapping, which no user setting changes.
    const int needed = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, source, length,
                                     nullptr, 0, nullptr, nullptr, 0);
    // A result of zero or less means the size query failed, and the text then comes back
    // unchanged.
    if (needed <= 0) return std::u16string(text);
    std::u16string out(static_cast<std::size_t>(needed), u'\0');
    LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, source, length,
                  reinterpret_cast<wchar_t*>(out.data()), needed, nullptr, nullptr, 0);
    return out;
}
