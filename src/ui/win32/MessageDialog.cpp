/*
 * Shows message boxes either modally on the caller's thread or on a detached thread, where a
 * shared flag allows one box per flag at a time.
 */
#include "ui/win32/MessageDialog.h"

#include <thread>

#include "ui/win32/WideText.h"

void MessageDialog::plain(HWND owner, const std::u16string& caption, const std::u16string& text) {
    MessageBoxW(owner, WideText::of(text), WideText::of(caption), MB_OK);
}

void MessageDialog::error(HWND owner, const std::u16string& caption, const std::string& text) {
    MessageBoxW(owner, WideText::fromUtf8(text).c_str(), WideText::of(caption),
                MB_OK | MB_ICONERROR);
}

void MessageDialog::open(const std::shared_ptr<std::atomic<bool>>& open, UINT icon,
                         const std::u16string& caption, const std::string& text) {
    // exchange sets the flag and returns its old value, so a call made while a box is still open
    // shows nothing.
    if (open->exchange(true)) return;
    try {
        // The thread holds what it shows, so the box may outlive its caller.
        std::thread([open, icon, caption = std::wstring(WideText::of(caption)),
                     text = WideText::fromUtf8(text)] {
            MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | icon | MB_SETFOREGROUND);
            *open = false;
        }).detach();
    } catch (...) {
        *open = false;
        // Clearing the flag first keeps a thread that failed to start from blocking every later
        // box.
        throw;
    }
}
