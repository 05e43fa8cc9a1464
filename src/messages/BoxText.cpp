/*
 * Bounds message-box text, counting characters as UTF-8 code points: a byte whose top two bits are
 * 10 continues a code point, so the other bytes are counted. fitted splits the message at newlines
 * and each line at spaces. It shortens each overlong word around an ellipsis and wraps the words
 * into rows of kRowWidth. It stops with "..." once more than kRows rows would be needed. cut trims
 * a single line to a given width.
 */
#include "messages/BoxText.h"

#include <algorithm>

namespace {
constexpr std::string_view kEllipsis = "...";

bool continuesCodePoint(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

std::size_t lengthOf(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char byte) { return !continuesCodePoint(byte); }));
}

// The first `count` characters.
std::string_view startOf(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    for (; end < text.size(); ++end) {
        // Breaks at the lead byte of character number count, so the cut never splits a code point.
        // For example, count 2 on "aé b" stops at the space and gives "aé".
        if (!continuesCodePoint(text[end]) && count-- == 0) break;
    }
    return text.substr(0, end);
}

// The last `count` characters.
std::string_view endOf(std::string_view text, std::size_t count) {
    std::size_t start = text.size();
    // Walks back and counts only lead bytes, so the slice begins on a lead byte.
    while (start > 0 && count > 0) {
        if (!continuesCodePoint(text[--start])) --count;
    }
    return text.substr(start);
}

// A word too long for a row keeps its start and its end.
std::string_view shortened(std::string_view word, std::string& buffer) {
    if (lengthOf(word) <= BoxText::kRowWidth) return word;
    // With kRowWidth 50 and a three-byte ellipsis, 47 characters are kept: 23 from the start and
    // 24 from the end, 50 in all.
    const std::size_t kept = BoxText::kRowWidth - kEllipsis.size();
    buffer.assign(startOf(word, kept / 2)).append(kEllipsis).append(endOf(word, kept - kept / 2));
    return buffer;
}
}  // namespace

// Lays the words out as a box wraps them, into rows of kRowWidth characters.
std::string BoxText::fitted(std::string_view message) {
    std::string text, buffer;
    std::size_t rows = 0;  // of the lines before this one
    for (std::size_t lineStart = 0;;) {
        const std::size_t lineEnd = std::min(message.find('\n', lineStart), message.size());
        const std::string_view line = message.substr(lineStart, lineEnd - lineStart);
        std::size_t lineRows = 1, rowUsed = 0;
        for (std::size_t wordStart = 0;;) {
            const std::size_t wordEnd = std::min(line.find(' ', wordStart), line.size());
            const std::string_view word =
                shortened(line.substr(wordStart, wordEnd - wordStart), buffer);
            const std::size_t length = lengthOf(word);
            // A line's first word opens its first row, even when it is empty.
            if (wordStart == 0) {
                rowUsed = length;
            } else if (rowUsed + 1 + length <= kRowWidth) {
                rowUsed += 1 + length;
            } else {
                ++lineRows;
                rowUsed = length;
            }
            // Checked before the word is appended, so a word that would open row kRows + 1 is
            // dropped and the text ends in "...".
            if (rows + lineRows > kRows) return text.append(kEllipsis);
            if (wordStart > 0) text.push_back(' ');
            text.append(word);
            if (wordEnd == line.size()) break;
            wordStart = wordEnd + 1;
        }
        rows += lineRows;
        if (lineEnd == message.size()) return text;
        // All kRows rows are full, so no later line fits; "..." marks what is left out.
        if (rows == kRows) return text.append(kEllipsis);
        text.push_back('\n');
        lineStart = lineEnd + 1;
    }
}

std::string BoxText::cut(std::string_view line, std::size_t width) {
    if (lengthOf(line) <= width) return std::string(line);
    // For width 10, seven characters plus "..." make ten.
    return std::string(startOf(line, width - kEllipsis.size())).append(kEllipsis);
}
