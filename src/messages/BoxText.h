#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text of a message box, bounded so that the box fits a 1024 x 768 screen with its button on
// it whatever libvlc, the system or the option lines put into the text: a box grows with its
// longest word and with its rows, and neither shell's box scrolls. Both shells show every box
// through fitted(). Characters are code points of the UTF-8 text.
namespace BoxText {

// Characters of one row of a box: a few less than a box holds of wide letters before it
// wraps a line at a space.
inline constexpr std::size_t kRowWidth = 50;
// Half of what a 1024 x 768 screen holds: a box may wrap twice as many rows (words of a
// little under half a row, of the widest letters, each a row of its own).
inline constexpr std::size_t kRows = 20;

// `message` with each word longer than a row cut in its middle around "...", so that a path
// keeps its start and its file name, and the words after it stay (a system's reason); and
// without the words past kRows rows, where the last row shown ends in "...".
std::string fitted(std::string_view message);
// `line` itself when it has at most `width` characters; else its start, ending in "...", of
// `width` characters in all.
std::string cut(std::string_view line, std::size_t width);

}  // namespace BoxText
