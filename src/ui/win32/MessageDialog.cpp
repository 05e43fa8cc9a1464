#include "ui/win32/MessageDialog.h"

#include "ui/win32/WideText.h"

void MessageDialog::plain(HWND owner, const std::u16string& caption, const std::u16string& text) {
    MessageBoxW(owner, WideText::of(text), WideText::of(caption), MB_OK);
}

void MessageDialog::error(HWND owner, const std::u16string& caption, const std::string& text) {
    MessageBoxW(owner, WideText::fromUtf8(text).c_str(), WideText::of(caption),
                MB_OK | MB_ICONERROR);
}
