/*
 * Checks how the option file turns bytes into editor text and back, and how the form uses it.
 * decode picks UTF-16 LE, UTF-16 BE or UTF-8 from a leading byte order mark, reads Windows-1252
 * when there is no mark, and then makes every line break CR LF. load falls back to the default
 * option list only when the file cannot be read. save writes Windows-1252 without a mark; when it
 * refuses, it throws a UserError that names the file and leaves the old file as it was. The last
 * two tests drive the same calls through DeskcastForm's FormCreate and Save2Click.
 */
#include "options/OptionFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FakeWindowSystem.h"
#include "FileBytes.h"
#include "ScreenCaptureOnly.h"
#include "TempFolder.h"
#include "form/DeskcastForm.h"
#include "messages/UserError.h"
#include "options/OptionList.h"
#include "platform/FileStore.h"
#include "stream/TPasLibVlc.h"

namespace {

using namespace std::string_literals;

TEST(OptionFileDecode, ByteOrderMarkChoosesTheEncoding) {
    // After a UTF-8 mark, any malformed sequence (stray, truncated, overlong, encoded surrogate or
    // above U+10FFFF) yields empty text rather than a partial one. UTF-16 keeps unpaired
    // surrogates and drops a trailing odd byte, so FF FE 41 00 42 gives just u"A".
    const struct {
        const char* name;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        // clang-format off
        {"UTF-16 LE", "\xFF\xFE" "A\0\xAC\x20"s, u"A\u20AC"},
        {"UTF-16 LE, odd byte left over", "\xFF\xFE" "A\0B"s, u"A"},
        {"UTF-16 LE, surrogate pair", "\xFF\xFE\x3D\xD8\x00\xDE"s, u"\U0001F600"},
        {"UTF-16 LE, lone surrogates kept", "\xFF\xFE\x00\xDC" "a\0\x3D\xD8"s, std::u16string{0xDC00, u'a', 0xD83D}},
        {"UTF-16 BE", "\xFE\xFF" "\0A\x20\xAC"s, u"A\u20AC"},
        {"UTF-16 BE, odd byte left over", "\xFE\xFF" "\0AB"s, u"A"},
        {"UTF-8", "\xEF\xBB\xBF" "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"a\u00E9\u20AC\U0001F600"},
        {"UTF-8 mark only", "\xEF\xBB\xBF", u""},
        {"UTF-8, a stray continuation byte", "\xEF\xBB\xBF" "ab\x80", u""},
        {"UTF-8, cut short at the end", "\xEF\xBB\xBF" "ab\xE2\x82", u""},
        {"UTF-8, overlong", "\xEF\xBB\xBF" "\xC0\xAF", u""},
        {"UTF-8, an encoded surrogate", "\xEF\xBB\xBF" "\xED\xA0\x80", u""},
        {"UTF-8, beyond U+10FFFF", "\xEF\xBB\xBF" "\xF4\x90\x80\x80", u""},
        {"no mark: Windows-1252", "a\x80\xE9\x9F", u"a\u20AC\u00E9\u0178"},
        {"no mark: undefined bytes", "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},
        {"no mark: UTF-8 bytes", "\xC3\xA9", u"\u00C3\u00A9"},
        {"no mark: half a UTF-8 mark", "\xEF\xBB" "a", u"\u00EF\u00BBa"},
        {"no mark: NUL kept", "a\0b"s, u"a\0b"s},
        {"empty", "", u""},
        // clang-format on
    };
    // Without a mark, bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which Windows-1252 leaves undefined,
    // become the C1 code points of the same value, so a later save can write them back unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OptionFile::decode(c.bytes), c.text);
    }
}

// A lone CR, a lone LF and CR LF each count as one break, so LF CR gives two CR LF, and so does CR
// CR LF. The conversion runs after decoding, so UTF-16 and UTF-8 input get it too.
TEST(OptionFileDecode, EveryLineBreakBecomesCrLf) {
    const struct {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"a\r\nb", u"a\r\nb"},
        {"a\rb", u"a\r\nb"},
        {"a\nb", u"a\r\nb"},
        {"a\n\rb", u"a\r\n\r\nb"},
        {"a\r\r\nb", u"a\r\n\r\nb"},
        {"a\n\nb\r\rc", u"a\r\n\r\nb\r\n\r\nc"},
        {"a\n", u"a\r\n"},
        {"\r", u"\r\n"},
        {"\xFF\xFE"
         "a\0\n\0b\0\r\0"s,
         u"a\r\nb\r\n"},
        {"\xEF\xBB\xBF"
         "a\rb\n",
         u"a\r\nb\r\n"},
    };
    for (const auto& c : cases) {
        // The bytes hold control characters, so they are printed escaped in the trace.
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(OptionFile::decode(c.bytes), c.text);
    }
}

TEST(OptionFileLoad, UnreadableFileGivesTheDefaultsButAnEmptyOneGivesNothing) {
    TempFolder folder;
    // A folder with a file's name cannot be read as a file, so it must load the defaults just like
    // a missing file.
    std::filesystem::create_directory(folder / "folder.ini");
    writeBytes(folder / "empty.ini", "");
    writeBytes(folder / "utf8mark.ini", "\xEF\xBB\xBF");
    writeBytes(folder / "utf16mark.ini", "\xFF\xFE");
    // FE FF 00 is a UTF-16 BE mark plus one leftover byte, which decodes to nothing.
    writeBytes(folder / "utf16mark-odd.ini", "\xFE\xFF\x00");
    const std::u16string defaults = OptionList::defaults().text();

    const struct {
        const char* name;
        std::u16string text;
    } cases[] = {
        {"missing.ini", defaults},  {"no-such-folder/cfg.ini", defaults},
        {"folder.ini", defaults},   {"empty.ini", u""},
        {"utf8mark.ini", u""},      {"utf16mark.ini", u""},
        {"utf16mark-odd.ini", u""},
    };
    // Only a failed read gives the defaults. A file that exists but decodes to no text, even one
    // holding only a mark, loads as empty text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OptionFile::load(folder / c.name), c.text);
    }
}

TEST(OptionFileSave, DefaultsWrite179AsciiBytes) {
    TempFolder folder;
    const std::u16string defaults = OptionList::defaults().text();
    OptionFile::save(folder / "cfg.ini", defaults);
    const std::string bytes = readBytes(folder / "cfg.ini");
    // The defaults are three lines of 13, 19 and 141 characters, each ending in CR LF: 15 + 21 +
    // 143 = 179.
    EXPECT_EQ(bytes.size(), 179u);
    // ASCII: one byte for each character, no mark before them.
    EXPECT_EQ(bytes, std::string(defaults.begin(), defaults.end()));
}

// A character outside the code page is written as its best-fit byte where one exists (U+0100
// becomes A), and as a question mark otherwise.
TEST(OptionFileSave, TextIsWrittenInWindows1252WithoutMark) {
    const struct {
        std::u16string text;
        std::string bytes;
    } cases[] = {
        {u"", ""},
        {u"a\r\nb", "a\r\nb"},
        {u"\u00E9\u20AC\u0178", "\xE9\x80\x9F"},
        {u"\u0100", "A"},      // best fit
        {u"x\u4E2Dy", "x?y"},  // no best fit
        // The bytes the code page leaves undefined load as C1 controls and save back unchanged.
        {u"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D"},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        OptionFile::save(folder / "cfg.ini", c.text);
        EXPECT_EQ(readBytes(folder / "cfg.ini"), c.bytes);
    }
}

TEST(OptionFileSave, LinesSurviveSaveAndLoadVerbatim) {
    TempFolder folder;
    const auto file = folder / "cfg.ini";
    // Leading and trailing blanks, a tab-only line, empty lines, a comment and a 5000-character
    // line must all return unchanged, because save and load do not interpret options.
    const std::u16string text = u"  :a=1  \r\n //not a comment\r\n//comment\r\n\t\r\n\r\n" +
                                std::u16string(5000, u'x') + u"\r\n";
    OptionFile::save(file, text);
    EXPECT_EQ(OptionFile::load(file), text);

    // A file from elsewhere comes back with CR LF and without its mark at the next save.
    writeBytes(file,
               "\xEF\xBB\xBF"
               "a\nb\rc\xC3\xA9\n");
    OptionFile::save(file, OptionFile::load(file));
    EXPECT_EQ(readBytes(file), "a\r\nb\r\nc\xE9\r\n");
}

TEST(OptionFileSave, RefusalNamesTheFileAndLeavesTheOldOneWhole) {
    TempFolder folder;
    const auto readOnly = folder / "cfg.ini";
    writeBytes(readOnly, "old\r\n");
    // With every write bit removed, the save cannot replace the existing file. TempFolder's
    // destructor adds the bits back so the folder can still be removed.
    std::filesystem::permissions(readOnly,
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    const auto missingFolder = folder / "missing" / "cfg.ini";

    for (const auto& file : {readOnly, missingFolder}) {
        SCOPED_TRACE(file.u8string());
        try {
            OptionFile::save(file, u"new\r\n");
            ADD_FAILURE() << "saved";
        } catch (const UserError& error) {
            const std::string message = error.what();
            const std::string prefix = "Cannot create file \"" + file.u8string() + "\". ";
            ASSERT_EQ(message.substr(0, prefix.size()), prefix);
            // The system's reason must follow the prefix and end in exactly one period, with no
            // space or second period right before it.
            EXPECT_GT(message.size(), prefix.size()) << "the system's reason follows";
            EXPECT_EQ(message.back(), '.') << "the system's reason ends with one period";
            EXPECT_NE(message[message.size() - 2], '.');
            EXPECT_NE(message[message.size() - 2], ' ');
        }
    }
    // Neither refusal may change the old contents, create the missing folder, or leave any other
    // entry in the folder.
    EXPECT_EQ(readBytes(readOnly), "old\r\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u) << "nothing is left beside the refused file";
}

// What the next start would not read is not written: the limit counts the bytes of the file, in
// which a character of the code page is one byte, whatever it takes elsewhere.
TEST(OptionFileSave, NeverWritesMoreThanTheLoadReads) {
    TempFolder folder;
    const auto file = folder / "cfg.ini";
    writeBytes(file, "old\r\n");
    // The limit is a byte count of the saved file, not a character count.
    const std::size_t limit = FileStore::kMaxFileBytes;

    // (limit - 3) x's, one é and CR LF make limit - 3 + 1 + 2 = limit bytes, because é is one
    // Windows-1252 byte even though UTF-8 needs two. This is the largest text that saves.
    const std::u16string largest = std::u16string(limit - 3, u'x') + u"\u00E9\r\n";
    OptionFile::save(file, largest);
    EXPECT_EQ(readBytes(file).size(), limit);
    EXPECT_EQ(OptionFile::load(file), largest);

    writeBytes(file, "old\r\n");
    try {
        // (limit - 1) x's plus CR LF come to limit + 1 bytes, one over the limit. The save must
        // refuse with a message giving both counts and keep the old file.
        OptionFile::save(file, std::u16string(limit - 1, u'x') + u"\r\n");
        ADD_FAILURE() << "saved";
    } catch (const UserError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "The option list is too long to save: cfg.ini would hold " +
                      std::to_string(limit + 1) + " bytes, more than the " + std::to_string(limit) +
                      " that BFDeskcast reads at start. The file was left as it was.");
    }
    EXPECT_EQ(readBytes(file), "old\r\n");
}

TEST(OptionFileSave, MakesTheFolderOnlyWhereTheLocationSaysSo) {
    TempFolder folder;
    const auto file = folder / "made" / "below" / "cfg.ini";
    // Without the second argument the save does not create missing folders and fails. With true it
    // creates both made and below.
    EXPECT_THROW(OptionFile::save(OptionFileLocation(file), u"a"), UserError);
    OptionFile::save(OptionFileLocation(file, true), u"a\r\n");
    EXPECT_EQ(readBytes(file), "a\r\n");
}

TEST(DeskcastFormOptions, FormCreateLoadsTheFileAndSaveShowsItsFailure) {
    TempFolder folder;
    TPasLibVlc library(folder.path());
    FakeWindowSystem view;
    view.editor = u"from the form description";

    DeskcastForm missingFile(library, view, view, folder / "cfg.ini", screenCaptureOnly());
    // With no file at the path, FormCreate replaces the editor's initial text with the default
    // list.
    missingFile.FormCreate();
    EXPECT_EQ(view.editor, OptionList::defaults().text());

    view.editor = u"edited";
    DeskcastForm unsavable(library, view, view, folder / "missing" / "cfg.ini",
                           screenCaptureOnly());
    // Save2Click catches the UserError and shows it as a single error box, and the editor keeps
    // its edited text.
    unsavable.Save2Click();
    const auto notes = view.timeline();
    ASSERT_EQ(notes.size(), 1u);
    const std::string box =
        "error box Cannot create file \"" + (folder / "missing" / "cfg.ini").u8string() + "\". ";
    EXPECT_EQ(notes[0].substr(0, box.size()), box);
    EXPECT_EQ(notes[0].back(), '.') << "the error box ends the system's reason with a period";
    EXPECT_EQ(view.editor, u"edited");

    writeBytes(folder / "cfg.ini",
               "\xFF\xFE"
               "a\0\n\0"s);
    // After the file appears, a second FormCreate shows its decoded text with CR LF, so FormCreate
    // reads the file on every call.
    missingFile.FormCreate();
    EXPECT_EQ(view.editor, u"a\r\n");
}

TEST(DeskcastFormOptions, TextTheEditorRefusesGivesTheDefaults) {
    TempFolder folder;
    TPasLibVlc library(folder.path());
    FakeWindowSystem view;
    const std::u16string defaults = OptionList::defaults().text();
    // The editor holds at most as many characters as the defaults. A file of exactly that length
    // fits; one character more is refused by the editor, and the form then shows the defaults
    // instead.
    view.editorCapacity = defaults.size();
    DeskcastForm form(library, view, view, folder / "cfg.ini", screenCaptureOnly());

    writeBytes(folder / "cfg.ini", std::string(defaults.size(), 'x'));
    form.FormCreate();
    EXPECT_EQ(view.editor, std::u16string(defaults.size(), u'x'));

    writeBytes(folder / "cfg.ini", std::string(defaults.size() + 1, 'y'));
    form.FormCreate();
    EXPECT_EQ(view.editor, defaults);
}

}  // namespace
