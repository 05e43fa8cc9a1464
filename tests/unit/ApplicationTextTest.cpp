#include <gtest/gtest.h>

#include <string>

#include "app/ApplicationTitle.h"
#include "app/ErrorBoxText.h"

namespace {

TEST(ApplicationTitle, FileNameCutAtTheFirstDotWithTheRestInLowerCase) {
    const struct {
        const char* executable;
        std::u16string title;
    } cases[] = {
        {"Cast.Tool.exe", u"Cast"},
        {"SCREEN.EXE", u"Screen"},
        {"/usr/bin/bfdeskcast", u"bfdeskcast"},  // the first character keeps its case
        {"/opt/Brightfold/BFDeskcast", u"Bfdeskcast"},
        {"/opt/some.folder/NoDot", u"Nodot"},
        {".hidden", u""},
        {"\xC3\x89"
         "CRAN.EXE",
         u"\u00C9cran"},
        {"\xC3\x89"
         "\xC3\x89"
         "CRAN.EXE",
         u"\u00C9\u00E9cran"},  // by Unicode, not by the C locale
        {"\xD0\x94\xD0\x96\xD0\xAF", u"\u0414\u0436\u044F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable);
        EXPECT_EQ(ApplicationTitle::fromExecutable(std::filesystem::u8path(c.executable)), c.title);
    }
}

TEST(ErrorBoxText, APeriodEndsEveryMessageWhoseLastCharacterSortsAfterIt) {
    const struct {
        std::string message;
        std::string shown;
    } cases[] = {
        {"x", "x."},
        {"x!", "x!"},
        {"x.", "x."},
        {"", ""},
        {"x ", "x "},
        {"x-", "x-"},
        {"x/", "x/."},
        {"x)", "x)"},
        {"Procedure \"libvlc_new\" not found!", "Procedure \"libvlc_new\" not found!"},
        {"caf\xC3\xA9", "caf\xC3\xA9."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(ErrorBoxText::from(c.message), c.shown);
    }
}

}  // namespace
