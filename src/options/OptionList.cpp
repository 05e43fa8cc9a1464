/*
 * Holds the option list as one CR LF separated UTF-16 string. lines splits it on demand, and
 * appendLine keeps exactly one break between lines.
 */
#include "options/OptionList.h"

#include <algorithm>

namespace {
const std::u16string kLineBreak = u"\r\n";
}

OptionList OptionList::defaults() {
    OptionList list;
    list.appendLine(u":screen-fps=6");
    list.appendLine(u":screen-caching=100");
    list.appendLine(
        u"sout=#transcode{vcodec=mp2v,vb=5000,width=720,height=576,fps=25,high-priority,"
        u"acodec=mpga}:std{access=udp{ttl=5},mux=ts,dst=225.10.10.5:5000}");
    return list;
}

std::vector<std::u16string> OptionList::lines(std::vector<std::size_t>* cutLines) const {
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    while (start < text_.size()) {
        const auto found = text_.find(kLineBreak, start);
        const auto end = found == std::u16string::npos ? text_.size() : found;
        // The recorded position is the count of lines before the cut one, so a 5000-character
        // first line records 0 and keeps its first 4096 characters.
        if (cutLines && end - start > kMaxLineLength) cutLines->push_back(lines.size());
        lines.push_back(text_.substr(start, std::min(end - start, kMaxLineLength)));
        // A break at the very end moves start to the text's end, so no empty last line is made.
        start = found == std::u16string::npos ? text_.size() : found + kLineBreak.size();
    }
    return lines;
}

void OptionList::appendLine(const std::u16string& line) {
    const bool endsWithBreak =
        text_.size() >= kLineBreak.size() &&
        text_.compare(text_.size() - kLineBreak.size(), kLineBreak.size(), kLineBreak) == 0;
    // The break goes after the line when the text is empty or already ends in one, and before it
    // otherwise, so appending "b" to "a" gives "a\r\nb".
    if (text_.empty() || endsWithBreak) {
        text_ += line + kLineBreak;
    } else {
        text_ += kLineBreak + line;
    }
}

// rfind starting at position 0 can only match at the start.
bool OptionList::isCommentLine(const std::u16string& line) { return line.rfind(u"//", 0) == 0; }
