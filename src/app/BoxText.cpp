/*
 * Fits a message into a box of kRows rows of kRowWidth characters, counting characters as UTF-8
 * code points by skipping continuation bytes. fitted() works line by line: withShortWords first
 * shortens each word wider than a row to its start, an ellipsis and its end, then each line takes
 * as many rows as it wraps to, and the line that finds too few rows left is cut with an ellipsis.
 * cut() shortens a single line to a given width the same way.
 */
#include "app/BoxText.h"

#include <algorithm>

namespace {
constexpr std::string_view kEllipsis = "...";

// A UTF-8 continuation byte has the bit pattern 10xxxxxx; every other byte starts a character.
bool continuesCodePoint(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

std::size_t lengthOf(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char byte) { return !continuesCodePoint(byte); }));
}

// The first `count` characters.
std::string_view startOf(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    for (; end < text.size(); ++end) {
        // count-- reaches zero at the start byte of character number `count`, so the continuation
        // bytes stay with the character before: for "héllo" and count 2, end stops at index 3 and
        // the result is "hé".
        if (!continuesCodePoint(text[end]) && count-- == 0) break;
    }
    return text.substr(0, end);
}

// The last `count` characters.
std::string_view endOf(std::string_view text, std::size_t count) {
    std::size_t start = text.size();
    while (start > 0 && count > 0) {
        if (!continuesCodePoint(text[--start])) --count;
    }
    return text.substr(start);
}

std::string withShortWords(std::string_view line) {
    std::string shortened;
    std::size_t position = 0;
    while (position < line.size()) {
        const std::size_t end = std::min(line.find(' ', position), line.size());
        const std::string_view word = line.substr(position, end - position);
        if (lengthOf(word) > BoxText::kRowWidth) {
            // The word keeps kRowWidth characters in all: `kept` split into halves around the
            // ellipsis, with the extra one of an odd count going to the end.
            const std::size_t kept = BoxText::kRowWidth - kEllipsis.size();
            shortened.append(startOf(word, kept / 2)).append(kEllipsis);
            shortened.append(endOf(word, kept - kept / 2));
        } else {
            shortened.append(word);
        }
        // Appends the space that ended the word; at the line's end substr gives nothing, so no
        // space is added.
        shortened.append(line.substr(end, 1));
        position = end + 1;
    }
    return shortened;
}
}  // namespace

std::string BoxText::fitted(std::string_view message) {
    std::string text;
    std::size_t rowsLeft = kRows;
    for (std::size_t position = 0;;) {
        const std::size_t end = std::min(message.find('\n', position), message.size());
        const std::string line = withShortWords(message.substr(position, end - position));
        const bool last = end == message.size();
        const std::size_t rows =
            std::max<std::size_t>(1, (lengthOf(line) + kRowWidth - 1) / kRowWidth);
        // A line that exactly fills the rows left but is not the last is cut too, since the lines
        // after it would find no room.
        if (rows > rowsLeft || (rows == rowsLeft && !last)) {
            return text.append(startOf(line, rowsLeft * kRowWidth - kEllipsis.size()))
                .append(kEllipsis);
        }
        text.append(line);
        if (last) return text;
        text.push_back('\n');
        rowsLeft -= rows;
        position = end + 1;
    }
}

std::string BoxText::cut(std::string_view line, std::size_t width) {
    if (lengthOf(line) <= width) return std::string(line);
    return std::string(startOf(line, width - kEllipsis.size())).append(kEllipsis);
}
