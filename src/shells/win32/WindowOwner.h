#pragma once

#include <windows.h>

// Win32 calls a static window procedure; the C++ object behind a window is the creation parameter
// it passed to CreateWindowExW, kept in the window's user data from WM_NCCREATE on.
class WindowOwner {
public:
    // Null for the few messages that come before WM_NCCREATE.
    template <typename Owner>
    static Owner* of(HWND window, UINT message, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
        }
        return reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    }

    // The window procedure of a class whose objects handle their window's messages in
    // `handle`; such a class befriends WindowOwner.
    template <typename Owner>
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (auto* owner = of<Owner>(window, message, lParam)) {
            return owner->handle(window, message, wParam, lParam);
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
};
