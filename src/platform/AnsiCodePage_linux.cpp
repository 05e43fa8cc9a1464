#include "platform/AnsiCodePage.h"

#include <iconv.h>
#include <locale.h>
#include <algorithm>
#include <cerrno>

namespace {

// glibc takes its transliteration ("best fit") tables from the thread's locale; C.UTF-8 has them,
// the plain C locale maps almost everything to "?".
class Converter {
public:
    Converter(const char* to, const char* from)
        : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {
        const locale_t previous = locale_ ? uselocale(locale_) : static_cast<locale_t>(0);
        handle_ = iconv_open(to, from);
        if (locale_) uselocale(previous);
    }
    ~Converter() {
        if (handle_ != reinterpret_cast<iconv_t>(-1)) iconv_close(handle_);
        if (locale_) freelocale(locale_);
    }

    // Converts all of `in`; on a unit the target cannot take, calls onInvalid(out, in) which must
    // consume at least one unit of input.
    template <typename OnInvalid>
    std::string run(std::string_view in, OnInvalid onInvalid) {
        std::string out;
        const locale_t previous = locale_ ? uselocale(locale_) : static_cast<locale_t>(0);
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        char buffer[4096];
        while (inLeft > 0) {
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t result = iconv(handle_, &inPtr, &inLeft, &outPtr, &outLeft);
            out.append(buffer, outPtr - buffer);
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
                const std::size_t skip = onInvalid(out, std::string_view(inPtr, inLeft));
                inPtr += skip;
                inLeft -= skip;
            }
        }
        if (locale_) uselocale(previous);
        return out;
    }

private:
    locale_t locale_;
    iconv_t handle_;
};

// The bytes Windows-1252 leaves undefined, as the C1 controls of the same value.
bool isUndefinedByte(char16_t c) {
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

}  // namespace

std::u16string AnsiCodePage::decode(std::string_view bytes) {
    // Windows maps the five bytes that Windows-1252 leaves undefined to the C1 controls of the
    // same value; glibc refuses them, so they are taken as such here.
    static thread_local Converter converter("UTF-16LE", "WINDOWS-1252");
    const std::string utf16 = converter.run(bytes, [](std::string& out, std::string_view rest) {
        out += rest.front();
        out += '\0';
        return std::size_t{1};
    });
    std::u16string text(utf16.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = char16_t(static_cast<unsigned char>(utf16[2 * i]) |
                           static_cast<unsigned char>(utf16[2 * i + 1]) << 8);
    }
    return text;
}

std::string AnsiCodePage::encode(std::u16string_view text) {
    static thread_local Converter converter("WINDOWS-1252//TRANSLIT", "UTF-16LE");
    const auto encodeRun = [](std::u16string_view run) {
        std::string utf16;
        utf16.reserve(run.size() * 2);
        for (char16_t c : run) {
            utf16 += static_cast<char>(c & 0xFF);
            utf16 += static_cast<char>(c >> 8);
        }
        return converter.run(utf16, [](std::string& out, std::string_view rest) {
            out += '?';
            // A surrogate pair is one character and becomes one "?".
            const auto unit = [&](std::size_t i) {
                return char16_t(static_cast<unsigned char>(rest[i]) |
                                static_cast<unsigned char>(rest[i + 1]) << 8);
            };
            const bool pair = rest.size() >= 4 && unit(0) >= 0xD800 && unit(0) <= 0xDBFF &&
                              unit(2) >= 0xDC00 && unit(2) <= 0xDFFF;
            return std::min(rest.size(), std::size_t{pair ? 4u : 2u});
        });
    };
    // The C1 controls that decode gives for the five undefined bytes go back to those bytes, as
    // on Windows, so that a load and a save keep them; glibc would write "?".
    std::string out;
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isUndefinedByte(text[i])) continue;
        out += encodeRun(text.substr(runStart, i - runStart));
        out += static_cast<char>(text[i]);
        runStart = i + 1;
    }
    return out + encodeRun(text.substr(runStart));
}
