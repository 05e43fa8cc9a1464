// Windows-1252 on Linux, checked against the table the Windows build's conversions use under
// Wine: the same bytes for every character, so that a cfg.ini saved by either build is the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "../FileBytes.h"
#include "platform/AnsiCodePage.h"

namespace {

// Wine's table of a single-byte code page, in the layout of Windows' .nls files: a header of
// `headerWords` words, the count of words up to the table from bytes, the 256 characters of
// the bytes, and at the end the byte of each of the 65536 UTF-16 code units.
struct CodePageTable {
    std::u16string characterOfByte;
    std::string byteOfCharacter;
};

CodePageTable readWineTable(const std::string& bytes) {
    const auto word = [&](std::size_t index) -> std::uint16_t {
        if (2 * index + 1 >= bytes.size()) return 0;
        return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 * index]) |
                                          static_cast<unsigned char>(bytes[2 * index + 1]) << 8);
    };
    const std::size_t headerWords = word(0);
    CodePageTable table;
    if (word(1) != 1252 || word(2) != 1) return table;
    for (std::size_t b = 0; b < 256; ++b)
        table.characterOfByte += char16_t(word(headerWords + 1 + b));
    const std::size_t fromCharacters = 2 * (headerWords + word(headerWords) + 1);
    if (fromCharacters + 0x10000 <= bytes.size()) {
        table.byteOfCharacter = bytes.substr(fromCharacters, 0x10000);
    }
    return table;
}

std::string hex(unsigned value) {
    std::ostringstream out;
    out << std::hex << std::uppercase << value;
    return out.str();
}

TEST(AnsiCodePageOnLinux, EveryByteAndEveryCharacterConvertsAsOnWindows) {
    const CodePageTable windows = readWineTable(readBytes(WINE_CODE_PAGE_1252));
    ASSERT_EQ(windows.byteOfCharacter.size(), 0x10000u)
        << "Wine's table " << WINE_CODE_PAGE_1252
        << " is missing or unreadable: install the test packages (scripts/install-deps.sh test)";

    std::string differences;
    int count = 0;
    const auto differ = [&](const std::string& what) {
        if (++count <= 20) differences += "\n  " + what;
    };
    for (unsigned b = 0; b < 256; ++b) {
        const std::u16string text = AnsiCodePage::decode(std::string(1, static_cast<char>(b)));
        if (text != std::u16string(1, windows.characterOfByte[b])) {
            differ("byte " + hex(b) + " decodes to U+" + (text.empty() ? "" : hex(text[0])) +
                   ", not U+" + hex(windows.characterOfByte[b]));
        }
    }
    for (unsigned c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::string bytes = AnsiCodePage::encode(std::u16string(1, char16_t(c)));
        const char expected = windows.byteOfCharacter[c];
        if (bytes != std::string(1, expected)) {
            differ("U+" + hex(c) + " encodes to " + testing::PrintToString(bytes) + ", not " +
                   testing::PrintToString(std::string(1, expected)));
        }
    }
    EXPECT_EQ(count, 0) << differences;
}

TEST(AnsiCodePageOnLinux, SurrogatesBecomeOneDefaultCharacterPerCharacter) {
    const struct {
        std::u16string text;
        std::string bytes;
    } cases[] = {
        {u"a\U0001F600b", "a?b"},
        {u"\U0001F600\U0010FFFF", "??"},
        {std::u16string{u'a', 0xD83D}, "a?"},
        {std::u16string{0xDE00, u'a'}, "?a"},
        {std::u16string{0xD83D, 0xD83D, 0xDE00}, "??"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(AnsiCodePage::encode(c.text), c.bytes);
    }
}

}  // namespace
