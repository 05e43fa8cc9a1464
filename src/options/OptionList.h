#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The option list is the editor's text itself: UTF-16, lines separated by CR LF. A line break at
// the very end opens no further line, so "a\r\nb\r\n" holds two lines and "" holds none.
// OptionList is a read/append view on such a text; it owns a copy.
class OptionList {
public:
    // A line read from the list never has more than this many characters.
    static constexpr std::size_t kMaxLineLength = 4096;

    OptionList() = default;
    explicit OptionList(std::u16string text) : text_(std::move(text)) {}

    // The three lines used when the option file cannot be read.
    static OptionList defaults();

    const std::u16string& text() const { return text_; }
    // Every line, each cut to kMaxLineLength, in one pass over the text. `cutLines`, when given,
    // receives the positions (from 0) of the lines that were cut.
    std::vector<std::u16string> lines(std::vector<std::size_t>* cutLines = nullptr) const;
    void appendLine(const std::u16string& line);

    // A comment line starts with "//" in its very first two characters; a blank before the
    // slashes makes it an ordinary option line.
    static bool isCommentLine(const std::u16string& line);

private:
    std::u16string text_;
};
