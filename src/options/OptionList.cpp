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

std::size_t OptionList::count() const {
    std::size_t breaks = 0;
    std::size_t lastLineStart = 0;
    for (auto at = text_.find(kLineBreak); at != std::u16string::npos;
         at = text_.find(kLineBreak, at + kLineBreak.size())) {
        ++breaks;
        lastLineStart = at + kLineBreak.size();
    }
    return lastLineStart == text_.size() ? breaks : breaks + 1;
}

std::u16string OptionList::lineAt(std::size_t index) const {
    std::size_t start = 0;
    for (std::size_t n = 0; n < index; ++n) {
        const auto at = text_.find(kLineBreak, start);
        if (at == std::u16string::npos) return {};
        start = at + kLineBreak.size();
    }
    const auto end = text_.find(kLineBreak, start);
    const auto length = (end == std::u16string::npos ? text_.size() : end) - start;
    return text_.substr(start, std::min(length, kMaxLineLength));
}

void OptionList::appendLine(const std::u16string& line) {
    const bool endsWithBreak =
        text_.size() >= kLineBreak.size() &&
        text_.compare(text_.size() - kLineBreak.size(), kLineBreak.size(), kLineBreak) == 0;
    if (text_.empty() || endsWithBreak) {
        text_ += line + kLineBreak;
    } else {
        text_ += kLineBreak + line;
    }
}

bool OptionList::isCommentLine(const std::u16string& line) { return line.rfind(u"//", 0) == 0; }
