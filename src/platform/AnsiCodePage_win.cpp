/*
 * Converts between the option file's bytes and UTF-16 in the Windows ANSI code page. Each
 * direction calls the API twice: first for the length, then to fill the buffer.
 */
#include "platform/AnsiCodePage.h"

#include <windows.h>

std::u16string AnsiCodePage::decode(std::string_view bytes) {
    // An empty input returns an empty text without calling the API.
    if (bytes.empty()) return {};
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
    // wchar_t is 16 bits on Windows, so the u16string's buffer is handed to the API as wide
    // characters.
    std::u16string text(static_cast<std::size_t>(length), u'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, reinterpret_cast<wchar_t*>(text.data()),
                        length);
    return text;
}

std::string AnsiCodePage::encode(std::u16string_view text) {
    if (text.empty()) return {};
    // The default flags give the best-fit mapping and the code page's default character.
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_ACP, 0, wide, size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide, size, bytes.data(), length, nullptr, nullptr);
    return bytes;
}
