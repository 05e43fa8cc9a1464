// Feeds arbitrary bytes to the option file's decoder and to the option list, both as the bytes
// of a cfg.ini and as an editor's UTF-16 text (which may hold lone surrogates), and checks what
// the program relies on:
// - every option handed to libvlc is valid UTF-8;
// - splitting into lines loses nothing but the part of a line past the length limit;
// - the screen lines that a capture of the program's own reads give a sane rate and an area on
//   the monitor, and every other line reaches libvlc unchanged and in order;
// - a text made only of Windows-1252 characters, with CR LF line breaks, that does not save as
//   bytes beginning with a byte-order mark, saves, loads and saves again to the same bytes.
// Anything else the sanitizers catch.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "capture/CaptureSettings.h"
#include "capture/FrameFeeder.h"
#include "options/OptionFile.h"
#include "options/OptionList.h"
#include "unicode/UnicodeText.h"

namespace {

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

// Written apart from the program's own decoder so that the two do not share a mistake.
bool isValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length;
        char32_t cp;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, cp = lead & 0x07;
        } else {
            return false;
        }
        if (bytes.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            cp = cp << 6 | (next & 0x3F);
        }
        const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// The characters of Windows-1252: ASCII, Latin-1 from U+00A0, and the 27 it puts at 0x80-0x9F.
bool isWindows1252(char16_t c) {
    static const std::u16string_view kHighCharacters =
        u"\u20AC\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u017D\u2018"
        u"\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u017E\u0178";
    return c < 0x80 || (c >= 0xA0 && c <= 0xFF) ||
           kHighCharacters.find(c) != std::u16string_view::npos;
}

bool hasOnlyCrLfBreaks(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n') return false;
        if (text[i] == u'\r' && (i + 1 == text.size() || text[++i] != u'\n')) return false;
    }
    return true;
}

bool beginsWithByteOrderMark(std::string_view bytes) {
    return bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0 ||
           bytes.rfind("\xEF\xBB\xBF", 0) == 0;
}

void checkCaptureSettings(const std::vector<std::u16string>& optionLines) {
    const auto settings = CaptureSettings::fromOptionLines(optionLines);
    require(settings.fps > 0 && settings.fps <= CaptureSettings::kMaxFps, "a rate out of range");
    std::size_t next = 0;
    for (const auto& line : settings.otherLines) {
        while (next < optionLines.size() && optionLines[next] != line) ++next;
        require(next < optionLines.size(), "a line for libvlc that was not given, or out of order");
        ++next;
    }
    // A small monitor, so that most areas touch its edges; its frames in a feeder.
    constexpr int kWidth = 7, kHeight = 5;
    const auto covered = settings.area.within(kWidth, kHeight);
    require(covered.empty() ||
                (covered.x >= 0 && covered.y >= 0 && covered.x + covered.width <= kWidth &&
                 covered.y + covered.height <= kHeight),
            "an area that reaches off the monitor");
    const std::vector<std::uint8_t> pixels(kWidth * kHeight * 4, 0x80);
    FrameFeeder feeder(settings.fps, settings.area);
    const auto stored =
        feeder.put(pixels.data(), kWidth, kHeight, kWidth * 4, FrameFeeder::PixelOrder::Rgbx);
    require((stored == FrameFeeder::Stored::OffArea) == covered.empty(),
            "the feeder and the area disagree on what lies on the monitor");
    feeder.put(pixels.data(), 3, 2, 12, FrameFeeder::PixelOrder::Bgrx);
}

void checkOptionList(const std::u16string& text) {
    const std::vector<std::u16string> lines = OptionList(text).lines();
    std::u16string joined;
    bool cut = false;
    for (const std::u16string& line : lines) {
        require(line.size() <= OptionList::kMaxLineLength, "a line longer than the limit");
        require(line.find(u"\r\n") == std::u16string::npos, "a line holding a line break");
        cut = cut || line.size() == OptionList::kMaxLineLength;
        if (&line != &lines.front()) joined += u"\r\n";
        joined += line;
        if (!OptionList::isCommentLine(line)) {
            require(isValidUtf8(UnicodeText::toUtf8(line)), "an option for libvlc is not UTF-8");
        }
    }
    std::vector<std::u16string> optionLines;
    for (const auto& line : lines) {
        if (!OptionList::isCommentLine(line)) optionLines.push_back(line);
    }
    checkCaptureSettings(optionLines);
    const bool endsWithBreak = text.size() >= 2 && text.compare(text.size() - 2, 2, u"\r\n") == 0;
    if (endsWithBreak && !lines.empty()) joined += u"\r\n";
    require(cut || joined == text, "the lines do not make up the text");

    OptionList appended(text);
    appended.appendLine(u"x");
    const std::vector<std::u16string> after = appended.lines();
    require(after.size() == lines.size() + 1 && after.back() == u"x",
            "an appended line is not the last line");
}

std::filesystem::path scratchFolder;

std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void checkSaveLoadSave(const std::u16string& text) {
    for (char16_t c : text) {
        if (!isWindows1252(c)) return;
    }
    if (!hasOnlyCrLfBreaks(text)) return;
    const auto file = scratchFolder / "cfg.ini";
    OptionFile::save(file, text);
    const std::string saved = fileBytes(file);
    if (beginsWithByteOrderMark(saved)) return;
    OptionFile::save(file, OptionFile::load(file));
    require(fileBytes(file) == saved, "save, load and save again gives other bytes");
}

void checkText(const std::u16string& text) {
    checkOptionList(text);
    checkSaveLoadSave(text);
}

void removeScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(scratchFolder, ignored);
}

}  // namespace

// The files go to memory where it can: each save flushes to the disk.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* memory = "/dev/shm";
    std::string folder =
        (std::filesystem::is_directory(memory) ? std::filesystem::path(memory)
                                               : std::filesystem::temp_directory_path()) /
        "bfdeskcast-fuzz.XXXXXX";
    require(mkdtemp(folder.data()) != nullptr, "a scratch folder can be made");
    scratchFolder = folder;
    std::atexit(removeScratchFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string loaded = OptionFile::decode(bytes);
    require(hasOnlyCrLfBreaks(loaded), "a loaded text has a break other than CR LF");
    checkText(loaded);
    checkText(UnicodeText::fromUtf16(bytes, false));
    return 0;
}
