/*
 * Checks OptionList, which keeps the editor text whole and splits it into option lines when asked.
 * Lines split only at CR LF, and a final CR LF adds no empty line. Each line read is cut to 4096
 * characters while text() keeps everything. appendLine adds CR LF only where the text lacks one,
 * and a comment is a line that starts with two slashes.
 */
#include "options/OptionList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(OptionList, SplitsTheTextIntoLinesAtCrLf) {
    struct Case {
        std::u16string text;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        {u"", {}},
        {u"a", {u"a"}},
        {u"a\r\nb\r\n", {u"a", u"b"}},
        {u"a\r\nb\r\n\r\n", {u"a", u"b", u""}},
        {u"\r\n", {u""}},
        {u"a\r\nb", {u"a", u"b"}},
        {u"  a \r\n\tb\t", {u"  a ", u"\tb\t"}},
        // Only CR LF separates: a lone CR or LF belongs to its line.
        {u"a\rb\nc", {u"a\rb\nc"}},
    };
    // A trailing CR LF ends the last line rather than starting an empty one, so "\r\n" is one
    // empty line and "" is no lines at all.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(OptionList(c.text).lines(), c.lines);
    }
}

TEST(OptionList, ReadingALineYieldsAtMostItsFirst4096Characters) {
    // With 4095 x's first, y is character 4096, the last one kept, and z is 4097, the first one
    // cut.
    std::u16string longLine(4095, u'x');
    longLine += u"yz";
    longLine += std::u16string(5000 - longLine.size(), u'w');
    const OptionList list(u"first\r\n" + longLine + u"\r\nlast");

    const auto lines = list.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], longLine.substr(0, 4096));
    EXPECT_EQ(lines[1].back(), u'y');
    EXPECT_EQ(lines[2], u"last");
    EXPECT_EQ(list.text().size(), 7 + 5000 + 6u) << "the text itself keeps the whole line";
}

// CR LF goes before the new line only when the text is non-empty and does not already end in CR
// LF; a lone CR does not count. The new line gets its own CR LF only when the text was empty or
// ended in CR LF.
TEST(OptionList, AppendingALineStartsANewLineOnlyWhereNeeded) {
    struct Case {
        std::u16string before;
        std::u16string after;
    };
    const Case cases[] = {
        {u"", u"x\r\n"},
        {u"a\r\n", u"a\r\nx\r\n"},
        {u"a", u"a\r\nx"},
        {u"a\r", u"a\r\r\nx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.before));
        OptionList list(c.before);
        list.appendLine(u"x");
        EXPECT_EQ(list.text(), c.after);
    }
}

TEST(OptionList, DefaultsAreTheThreeBroadcastLines) {
    const OptionList defaults = OptionList::defaults();
    EXPECT_EQ(defaults.lines(),
              (std::vector<std::u16string>{
                  u":screen-fps=6", u":screen-caching=100",
                  u"sout=#transcode{vcodec=mp2v,vb=5000,width=720,height=576,fps=25,high-priority,"
                  u"acodec=mpga}:std{access=udp{ttl=5},mux=ts,dst=225.10.10.5:5000}"}));
    EXPECT_EQ(defaults.text().substr(defaults.text().size() - 2), u"\r\n");
}

// Blanks or tabs before the slashes make the line an option, not a comment.
TEST(OptionList, OnlyTwoSlashesAtTheVeryStartMakeAComment) {
    const struct {
        std::u16string line;
        bool comment;
    } cases[] = {
        {u"//text", true}, {u"///", true}, {u" //text", false}, {u"te//xt", false}, {u"", false},
        {u"/", false},     {u"//", true},  {u"\t//", false},    {u"/ /", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.line));
        EXPECT_EQ(OptionList::isCommentLine(c.line), c.comment);
    }
}

}  // namespace
