#pragma once

#include <windows.h>
#include <string>

// The program's modal message boxes, each with a single "OK" button.
class MessageDialog {
public:
    // No icon: the refusals at start.
    static void plain(HWND owner, const std::u16string& caption, const std::u16string& text);
    // An error icon; `text` is UTF-8, as the core's exceptions carry it.
    static void error(HWND owner, const std::u16string& caption, const std::string& text);
};
