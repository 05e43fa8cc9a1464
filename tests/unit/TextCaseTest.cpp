// Lower case by the platform's Unicode tables: one table of cases that both builds must pass.
#include "platform/TextCase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextCase, LowerCaseFollowsUnicodeWhateverTheLocale) {
    const struct {
        std::u16string text;
        std::u16string lower;
    } cases[] = {
        {u"", u""},
        {u"SCREEN Cast 2.0_-", u"screen cast 2.0_-"},
        {u"\u00C0\u00C9\u00CE\u00D5\u00DC\u00DE", u"\u00E0\u00E9\u00EE\u00F5\u00FC\u00FE"},
        {u"\u0178\u0152\u0160\u017D", u"\u00FF\u0153\u0161\u017E"},
        {u"\u0391\u0392\u0393\u03A9", u"\u03B1\u03B2\u03B3\u03C9"},
        {u"\u0414\u0416\u042F\u0401", u"\u0434\u0436\u044F\u0451"},
        {u"\u0100\u0141\u0147", u"\u0101\u0142\u0148"},
        {u"\u00DF\u00E9\u4E2D\u0661", u"\u00DF\u00E9\u4E2D\u0661"},  // nothing to lower
        {std::u16string{0xD800, u'A', 0xDC00}, std::u16string{0xD800, u'a', 0xDC00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(TextCase::toLower(c.text), c.lower);
    }
}

}  // namespace
