#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/OptionFileLocation.h"

// cfg.ini: the option list's text in the 8-bit code page, CR LF between
// lines, no byte-order mark. Reading also honours a UTF-16 (either order) or UTF-8 mark.
class OptionFile {
public:
    // Decodes by the byte-order mark and turns every line break (CR, LF or CR LF) into CR LF.
    // Invalid UTF-8 after a UTF-8 mark gives an empty text.
    static std::u16string decode(std::string_view bytes);

    // The file's text, or the default option lines when it cannot be read. Reports nothing.
    static std::u16string load(const std::filesystem::path& file);

    // Writes `text` in the 8-bit code page, replacing the file in one step, and makes its folder
    // first where the location says so. Throws UserError with the message for the user; the old
    // file stays whole then. Refuses a text whose file the load would not read.
    static void save(const OptionFileLocation& location, const std::u16string& text);
};
