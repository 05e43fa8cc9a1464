/*
 * Reads the screen-capture settings out of libvlc option lines. Each line goes through
 * screenOption, which drops a leading colon and a "no-" prefix and splits at the first "="; a name
 * that then starts with "screen-" sets the rate, the area or the cursor, a later line overwriting
 * an earlier one. Every other line goes on unchanged, in order, in otherLines, except
 * screen-caching and screen-follow-mouse, which are dropped.
 */
#include "capture/CaptureSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "unicode/UnicodeText.h"

namespace {

struct Option {
    std::string name;
    std::string value;
};

std::optional<Option> screenOption(const std::u16string& line) {
    std::string text = UnicodeText::toUtf8(line);
    if (!text.empty() && text[0] == ':') text.erase(0, 1);
    const auto equals = text.find('=');
    Option option{text.substr(0, equals),
                  equals == std::string::npos ? "" : text.substr(equals + 1)};
    // With "no-" gone, "no-screen-mouse-image" lands on the same name, and its empty value turns
    // the cursor off.
    if (option.name.rfind("no-", 0) == 0) option.name.erase(0, 3);
    // rfind from position 0 only tests for a prefix.
    if (option.name.rfind("screen-", 0) != 0) return std::nullopt;
    return option;
}

// As libvlc: strtoll with the base taken from the text ("0x10", "010"), then cut to an int.
int integerValue(const std::string& value) {
    // Text that is no number gives 0; "0x10" gives 16 and "010" gives 8.
    const long long number = std::strtoll(value.c_str(), nullptr, 0);
    const long long limit = std::numeric_limits<int>::max();
    // Clamped to plus or minus INT_MAX: "99999999999" becomes 2147483647.
    return static_cast<int>(std::clamp(number, -limit, limit));
}

// A decimal point whatever the locale, as libvlc reads its floats; what is no number keeps the
// default.
double fpsValue(const std::string& value) {
    // from_chars skips no whitespace itself, so blanks and tabs are skipped first.
    std::size_t start = value.find_first_not_of(" \t");
    if (start == std::string::npos) return CaptureSettings::kDefaultFps;
    double fps = 0;
    const char* first = value.c_str() + start;
    const auto [end, error] = std::from_chars(first, value.c_str() + value.size(), fps);
    // Rejects text with no digits, infinity, NaN and a rate of zero or less; trailing text is
    // ignored, so "30fps" reads as 30.
    if (error != std::errc() || end == first || !std::isfinite(fps) || fps <= 0) {
        return CaptureSettings::kDefaultFps;
    }
    // Capped: "1000" becomes 240.
    return std::min(fps, CaptureSettings::kMaxFps);
}

}  // namespace

CaptureSettings CaptureSettings::fromOptionLines(const std::vector<std::u16string>& lines) {
    CaptureSettings settings;
    for (const auto& line : lines) {
        const auto option = screenOption(line);
        if (!option) {
            // Kept in its original text, colon included.
            settings.otherLines.push_back(line);
        } else if (option->name == "screen-fps") {
            settings.fps = fpsValue(option->value);
        } else if (option->name == "screen-left") {
            settings.area.left = integerValue(option->value);
        } else if (option->name == "screen-top") {
            settings.area.top = integerValue(option->value);
        } else if (option->name == "screen-width") {
            settings.area.width = integerValue(option->value);
        } else if (option->name == "screen-height") {
            settings.area.height = integerValue(option->value);
        } else if (option->name == "screen-mouse-image") {
            // Any named picture shows the cursor; an empty value hides it.
            settings.cursorShown = !option->value.empty();
        } else if (option->name != "screen-caching" && option->name != "screen-follow-mouse") {
            // A screen option that only some platform's capture knows: libvlc ignores it as well.
            settings.otherLines.push_back(line);
        }
    }
    return settings;
}
