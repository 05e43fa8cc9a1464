/*
 * Unit tests that fix, case by case, the text the program shows: the title taken from the
 * executable's name, messages that wrap words from the system or libvlc, the note given when there
 * is no notification area, and the fitting of long text into a message box. Most tests walk an
 * array of inputs and expected results, with SCOPED_TRACE naming the input that fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/ApplicationTitle.h"
#include "messages/BoxText.h"
#include "messages/Messages.h"
#include "messages/NoTrayHostText.h"

namespace {

// For example, "SCREEN.EXE" is cut to "SCREEN" and the rest lowered to "Screen". Dots in folder
// names play no part, and a name that starts with a dot gives an empty title.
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
        // u8path reads the bytes as UTF-8, so "\xC3\x89" is one character, É, and the lowering
        // works on Unicode letters.
        EXPECT_EQ(ApplicationTitle::fromExecutable(std::filesystem::u8path(c.executable)), c.title);
    }
}

// Our sentences end in a period; words of the system's or libvlc's that end one get it only when
// they end in no stop of their own.
TEST(Messages, SentencesEndingInOthersWordsEndWithOnePeriod) {
    const struct {
        std::string shown;
        std::string expected;
    } cases[] = {
        {Messages::unexpectedError("std::bad_alloc"), "std::bad_alloc."},
        {Messages::unexpectedError("done!"), "done!"},
        {Messages::unexpectedError("done."), "done."},
        {Messages::unexpectedError(""), ""},
        {Messages::unexpectedError("x/"), "x/."},
        {Messages::unexpectedError("x)"), "x)"},
        {Messages::unexpectedError("caf\xC3\xA9"), "caf\xC3\xA9."},
        {Messages::cannotStart("No active input"),
         "libvlc cannot start the broadcast: No active input."},
        {Messages::cannotStart(""), "libvlc cannot start the broadcast and gives no reason."},
        {Messages::cannotCreateFile("/x/cfg.ini", "Access is denied"),
         "Cannot create file \"/x/cfg.ini\". Access is denied."},
        {Messages::libraryNotFound("libvlc.dll", "GetLastError()", "126"),
         "Library not found libvlc.dll, GetLastError() = 126."},
        {Messages::procedureNotFound("libvlc_new"), "Procedure \"libvlc_new\" not found!"},
        {Messages::cannotCreateMedia("screen://"),
         "Cannot create the libvlc media for \"screen://\""},
        {Messages::instanceMarkerFailed(""), "Memory error!"},
        {Messages::instanceMarkerFailed("why."), "Memory error!\n\nwhy."},
    };
    // There is no trace here; a failing EXPECT_EQ prints both strings, which is enough to tell the
    // case.
    for (const auto& c : cases) EXPECT_EQ(c.shown, c.expected);
}

TEST(Messages, CutOptionLinesNameTheFirstFewAndCountTheOthers) {
    // The expected start carries the 4096-character limit and shows each cut line as its number,
    // its start and "...", as cutOptionLine(3, "ab") gives.
    const std::string start =
        "The broadcast runs, but libvlc was given only the first 4096 characters of these option "
        "lines, which are longer:\nline 3: ab...";
    const std::vector<std::string> one{Messages::cutOptionLine(3, "ab")};
    // With no other lines nothing is added. With one, the count reads "line"; with seven, it reads
    // "lines".
    EXPECT_EQ(Messages::longOptionLines(one, 0), start);
    EXPECT_EQ(Messages::longOptionLines(one, 1), start + "\nand 1 more line.");
    EXPECT_EQ(Messages::longOptionLines(one, 7), start + "\nand 7 more lines.");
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
        // The command is checked with its quotes. "it's" becomes 'it'\''s': the quote is closed,
        // escaped and reopened, the way a POSIX shell reads it.
        const std::string text = NoTrayHostText::forExecutable(c.executable);
        EXPECT_NE(text.find("no notification area"), std::string::npos) << text;
        EXPECT_NE(text.find("will appear as soon as a notification area starts"), std::string::npos)
            << text;
        EXPECT_NE(text.find(c.command), std::string::npos) << text;
    }
}

// A count of 0 gives an empty string.
std::string repeated(const std::string& piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += piece;
    return text;
}

// Boxes wrap at spaces and grow with what they cannot wrap; nothing in them scrolls.
TEST(BoxText, WordsLongerThanARowAndRowsPastTheLastAreLeftOut) {
    // The 4000 'a's make a word longer than any row, so the expected text keeps 16 of them before
    // "..." and 14 after.
    const std::string path = "\"/home/" + std::string(4000, 'a') + "/cfg.ini\".";
    const std::string e = "\xC3\xA9";  // two bytes, one character
    // Nineteen "a\n" plus a last "a" make exactly 20 lines. The cases show that this fits, while a
    // 21st line is cut with "...".
    const std::string lines20 = repeated("a\n", 19) + "a";
    // The expected results show that 100 characters wrap onto two rows, so 9 such lines plus a
    // tenth fill the 20 rows.
    const std::string twoRows = repeated("x ", 50);
    // Thirty characters is more than half a row, so no two of these words share a row; 20 of them
    // fill the box.
    const std::string wide(30, 'W');
    const struct {
        const char* what;
        std::string message;
        std::string shown;
    } cases[] = {
        {"a box that fits", "The broadcast has stopped: a reason.\n\nlibvlc said:\nx: y",
         "The broadcast has stopped: a reason.\n\nlibvlc said:\nx: y"},
        {"a word of a row", std::string(50, 'w') + " end", std::string(50, 'w') + " end"},
        {"a path and the reason after it", "Cannot create file " + path + " Permission denied",
         "Cannot create file \"/home/" + std::string(16, 'a') + "..." + std::string(14, 'a') +
             "/cfg.ini\". Permission denied"},
        {"characters, not bytes", repeated(e, 70), repeated(e, 23) + "..." + repeated(e, 24)},
        {"as many lines as rows", lines20, lines20},
        {"one line more", lines20 + "\nb", repeated("a\n", 19) + "a..."},
        {"lines of two rows", repeated(twoRows + "\n", 11),
         repeated(twoRows + "\n", 9) + twoRows + "..."},
        {"one long line", repeated("abcdefgh ", 600), repeated("abcdefgh ", 99) + "abcdefgh..."},
        {"words of half a row and more, one a row", repeated(wide + " ", 200),
         repeated(wide + " ", 19) + wide + "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BoxText::fitted(c.message), c.shown);
    }
}

TEST(BoxText, CutKeepsTheStartOfALongLineInWholeCharacters) {
    EXPECT_EQ(BoxText::cut("short", 5), "short");
    // The three dots count within the limit: 5 characters leave room for "lo".
    EXPECT_EQ(BoxText::cut("longer", 5), "lo...");
    // Six é take 12 bytes but count as 6 characters. Cut to 5, they keep two whole é and no
    // partial byte.
    EXPECT_EQ(BoxText::cut("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 5),
              "\xC3\xA9\xC3\xA9...");
}

}  // namespace
