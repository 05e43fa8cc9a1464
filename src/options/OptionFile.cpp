/*
 * Converts cfg.ini's bytes to the editor's UTF-16 text and back. decode picks the encoding by the
 * byte-order mark and makes every break CR LF. load gives the default option lines whenever
 * reading or decoding throws. save encodes in the 8-bit code page and turns FileStore failures
 * into messages for the user.
 */
#include "options/OptionFile.h"

#include "messages/Messages.h"
#include "messages/UserError.h"
#include "options/OptionList.h"
#include "platform/AnsiCodePage.h"
#include "platform/FileStore.h"
#include "unicode/UnicodeText.h"

namespace {

bool startsWith(std::string_view bytes, std::string_view mark) {
    return bytes.substr(0, mark.size()) == mark;
}

// A lone CR, a lone LF and a CR LF pair each become one CR LF, so "a\rb\nc\r\n" gives
// "a\r\nb\r\nc\r\n".
std::u16string withCrLfBreaks(const std::u16string& text) {
    std::u16string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            out += u"\r\n";
            // Skips the LF of a CR LF pair so that it does not make a second, empty line.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// The operating system's wording, without the trailing period or line break some systems add.
std::string trimmedDescription(std::string description) {
    while (!description.empty()) {
        const auto last = static_cast<unsigned char>(description.back());
        // Drops trailing control bytes, blanks and periods until a printable byte that is not a
        // period, so "Permission denied.\n" becomes "Permission denied".
        if (last > ' ' && last != '.') break;
        description.pop_back();
    }
    return description;
}

}  // namespace

std::u16string OptionFile::decode(std::string_view bytes) {
    std::u16string text;
    // Each mark is stripped before decoding; without one, the bytes are read in the 8-bit code
    // page, which maps every byte.
    if (startsWith(bytes, "\xFF\xFE")) {
        text = UnicodeText::fromUtf16(bytes.substr(2), false);
    } else if (startsWith(bytes, "\xFE\xFF")) {
        text = UnicodeText::fromUtf16(bytes.substr(2), true);
    } else if (startsWith(bytes, "\xEF\xBB\xBF")) {
        text = UnicodeText::fromUtf8(bytes.substr(3)).value_or(std::u16string());
    } else {
        text = AnsiCodePage::decode(bytes);
    }
    return withCrLfBreaks(text);
}

std::u16string OptionFile::load(const std::filesystem::path& file) {
    try {
        // readAll throws for a missing, irregular or oversized file; any exception here falls back
        // to the defaults.
        return decode(FileStore::readAll(file));
    } catch (const std::exception&) {
        return OptionList::defaults().text();
    }
}

void OptionFile::save(const OptionFileLocation& location, const std::u16string& text) {
    const std::filesystem::path& file = location.file;
    const std::string bytes = AnsiCodePage::encode(text);
    // A file the next start would not read is no saved option list.
    if (bytes.size() > FileStore::kMaxFileBytes) {
        // The check comes before any folder or file is touched, so a refused save leaves both as
        // they were.
        throw UserError(Messages::optionFileTooLarge(bytes.size(), FileStore::kMaxFileBytes));
    }
    try {
        if (location.makesFolder) FileStore::makeFolders(file.parent_path());
        FileStore::replace(file, bytes);
    } catch (const FileError& error) {
        // A failure while writing or flushing the temporary file gets the general write message;
        // open and create failures name the file and the system's reason.
        if (error.stage() == FileError::Stage::Write) throw UserError(Messages::kStreamWriteError);
        throw UserError(
            Messages::cannotCreateFile(file.u8string(), trimmedDescription(error.what())));
    }
}
