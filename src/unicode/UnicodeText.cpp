/*
 * Converts between UTF-16 strings and UTF-8 or UTF-16 bytes. fromUtf8 decodes strictly and appends
 * each code point through appendUtf16. toUtf8 walks the code points with forEachCodePoint and
 * encodes each one through appendUtf8. fromUtf16 only pairs bytes into units and checks nothing.
 */
#include "unicode/UnicodeText.h"

#include <cstdint>

namespace {

// Picks 1 to 4 bytes by the code point's size. For example, U+00E9 is below 0x800, so it becomes
// 0xC0|0x03 = 0xC3, then 0x80|0x29 = 0xA9.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::optional<std::u16string> UnicodeText::fromUtf8(std::string_view bytes) {
    std::u16string out;
    // Each UTF-8 byte yields at most one UTF-16 unit, so this reservation always suffices.
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<std::uint8_t>(bytes[i]);
        int trailing;
        char32_t cp;
        char32_t minimum;
        if (lead < 0x80) {
            out += lead;
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            trailing = 1, cp = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            trailing = 2, cp = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            trailing = 3, cp = lead & 0x07, minimum = 0x10000;
        } else {
            return std::nullopt;
        }
        // Rejects a sequence that the end of the input cuts off, before any of its trailing bytes
        // is read.
        if (i + trailing >= bytes.size()) return std::nullopt;
        for (int k = 1; k <= trailing; ++k) {
            const auto next = static_cast<std::uint8_t>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Rejects overlong forms, such as C0 80, which decodes to 0 and so falls below the minimum
        // of 0x80. It also rejects values past U+10FFFF and encoded surrogates.
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        appendUtf16(out, cp);
        i += trailing + 1;
    }
    return out;
}

std::string UnicodeText::toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    forEachCodePoint(text, [&out](char32_t cp) {
        const bool loneSurrogate = cp >= 0xD800 && cp <= 0xDFFF;
        appendUtf8(out, loneSurrogate ? 0xFFFD : cp);
    });
    return out;
}

void UnicodeText::appendUtf16(std::u16string& out, char32_t codePoint) {
    if (codePoint < 0x10000) {
        out += static_cast<char16_t>(codePoint);
    } else {
        // For example, U+1F600 minus 0x10000 is 0xF600. The high unit is 0xD800 + 0x3D = 0xD83D,
        // and the low unit is 0xDC00 + 0x200 = 0xDE00.
        codePoint -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (codePoint >> 10));
        out += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    }
}

std::u16string UnicodeText::fromUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string out;
    out.reserve(bytes.size() / 2);
    // Bytes 41 00 give 0x0041 when little-endian and 0x4100 when big-endian. Units are not
    // checked, so unpaired surrogates pass through.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<std::uint8_t>(bytes[i]);
        const auto second = static_cast<std::uint8_t>(bytes[i + 1]);
        out += bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
    }
    return out;
}
