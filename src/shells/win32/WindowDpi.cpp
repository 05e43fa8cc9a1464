/*
 * Looks the per-window DPI functions up in user32 at run time, once each, and falls back to the
 * screen-wide calls where they are missing. of asks the window for its DPI first and the screen
 * second; windowSize grows a client rectangle into a window rectangle for a given DPI.
 */
#include "shells/win32/WindowDpi.h"

namespace {

template <typename Function>
Function user32Function(const char* name) {
    // The address goes through a generic function pointer type on its way to the final type; a
    // missing function stays null.
    return reinterpret_cast<Function>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

}  // namespace

UINT WindowDpi::of(HWND window) {
    static const auto getDpiForWindow = user32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    if (getDpiForWindow) {
        // A result of 0 means no DPI was found for the window, so the screen's setting is used
        // instead.
        if (const UINT dpi = getDpiForWindow(window)) return dpi;
    }
    const HDC screen = GetDC(nullptr);
    const UINT dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    return dpi;
}

SIZE WindowDpi::windowSize(SIZE client, DWORD style, bool menu, UINT dpi) {
    static const auto adjustForDpi =
        user32Function<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
    RECT bounds{0, 0, client.cx, client.cy};
    if (adjustForDpi) {
        adjustForDpi(&bounds, style, menu, 0, dpi);
    } else {
        AdjustWindowRectEx(&bounds, style, menu, 0);
    }
    // The rectangle starts at 0,0 and the frame pushes left and top below zero, so the size is
    // right minus left.
    return SIZE{bounds.right - bounds.left, bounds.bottom - bounds.top};
}
