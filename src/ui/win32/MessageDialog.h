#pragma once

#include <windows.h>
#include <atomic>
#include <memory>
#include <string>

// The program's message boxes, each with a single "OK" button.
class MessageDialog {
public:
    // Modal, for the start-up, whose boxes come before anything else: no icon for the refusals.
    static void plain(HWND owner, const std::u16string& caption, const std::u16string& text);
    // Modal, with an error icon: a start-up that failed. `text` is UTF-8, as the core's
    // exceptions carry it.
    static void error(HWND owner, const std::u16string& caption, const std::string& text);

    // Shows a box with `icon` (an MB_ICON… flag) on a thread of its own and returns at once, so
    // that no message loop runs inside the caller; the tray and the window stay live meanwhile.
    // `open` is true while the box is shown: while it is, nothing else is shown through it.
    static void open(const std::shared_ptr<std::atomic<bool>>& open, UINT icon,
                     const std::u16string& caption, const std::string& text);
};
