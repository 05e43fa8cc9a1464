#include <gtest/gtest.h>

#include <string>

#include "ui/ApplicationTitle.h"
#include "app/ErrorBoxText.h"
#include "app/NoTrayHostText.h"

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

TEST(NoTrayHostText, SaysWhatIsMissingAndGivesACommandThatEndsThisVeryProcess) {
    const struct {
        const char* executable;
        const char* command;
    } cases[] = {
        {"/usr/bin/bfdeskcast", "\"pkill -x bfdeskcast\""},
        {"/tmp/app/BFDeskcast", "\"pkill -x BFDeskcast\""},
        // The process name pkill matches is cut to 15 bytes.
        {"/opt/x/bfdeskcast-1.0.0-test", "\"pkill -x bfdeskcast-1.0.\""},
        {"/tmp/my copy", "\"pkill -x 'my copy'\""},
        {"/tmp/it's", "\"pkill -x 'it'\\''s'\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable);
        const std::string text = NoTrayHostText::forExecutable(c.executable);
        EXPECT_NE(text.find("no notification area"), std::string::npos) << text;
        EXPECT_NE(text.find("will appear as soon as a notification area starts"), std::string::npos)
            << text;
        EXPECT_NE(text.find(c.command), std::string::npos) << text;
    }
}

}  // namespace
