#pragma once

#include <string>
#include <string_view>

// The system's 8-bit code page for text files without a byte-order mark: the ANSI code page on
// Windows, Windows-1252 on Linux, so that a cfg.ini moves between the two unchanged.
namespace AnsiCodePage {

// Never fails: every byte maps to some character.
std::u16string decode(std::string_view bytes);
// A character the code page lacks becomes its best-fit character, else "?".
std::string encode(std::u16string_view text);

}  // namespace AnsiCodePage
