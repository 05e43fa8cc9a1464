#include "shells/win32/TrayIcon.h"
#include "messages/Messages.h"

#include <algorithm>
#include <stdexcept>

#include "shells/win32/Application.h"
#include "shells/win32/ImageList.h"
#include "shells/win32/WideText.h"
#include "shells/win32/WindowOwner.h"

namespace {
const wchar_t kWindowClass[] = L"BFDeskcastTrayIcon";
// Identifies the icon together with the window. A GUID would tie the icon to the executable's
// path, which breaks as soon as the file is moved (and under Wine).
constexpr UINT kIconId = 1;
constexpr UINT kCallbackMessage = WM_APP + 1;
}  // namespace

TrayIcon::TrayIcon(Application& application, const ImageList& icons)
    : application_(application),
      icons_(icons),
      taskbarCreated_(RegisterWindowMessageW(L"TaskbarCreated")) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &WindowOwner::procedure<TrayIcon>;
    windowClass.hInstance = application_.instance();
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);
    window_ = CreateWindowExW(0, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              application_.instance(), this);
    if (!window_) throw std::runtime_error(Messages::kCannotCreateTrayWindow);
}

TrayIcon::~TrayIcon() {
    if (shown_) notify(NIM_DELETE);
    DestroyWindow(window_);
}

void TrayIcon::setPopupMenu(HMENU menu, HWND owner) {
    popupMenu_ = menu;
    popupOwner_ = owner;
}

void TrayIcon::setHint(const std::string& hint) {
    std::wstring wide = WideText::fromUtf8(hint);
    if (wide == hint_) return;
    hint_ = std::move(wide);
    if (shown_) notify(NIM_MODIFY);
}

void TrayIcon::setIconIndex(int index) {
    if (index == iconIndex_) return;
    iconIndex_ = index;
    if (shown_) notify(NIM_MODIFY);
}

void TrayIcon::show() {
    if (shown_) return;
    shown_ = true;
    notify(NIM_ADD);
}

void TrayIcon::notify(DWORD action) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uID = kIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kCallbackMessage;
    data.hIcon = icons_.at(iconIndex_);
    const std::size_t length = std::min(hint_.size(), std::size(data.szTip) - 1);
    std::copy_n(hint_.begin(), length, data.szTip);
    // A shell that is not up yet refuses the icon; "TaskbarCreated" adds it once it is.
    Shell_NotifyIconW(action, &data);
}

void TrayIcon::onMouse(UINT message) {
    switch (message) {
        case WM_LBUTTONDOWN:
            leftPressed_ = true;
            break;
        case WM_LBUTTONUP:
            // Only a release after a plain press clicks. The second press of a double click
            // arrives as WM_LBUTTONDBLCLK instead, so a double click toggles once.
            if (leftPressed_) {
                leftPressed_ = false;
                if (OnClick) OnClick();
            }
            break;
        case WM_RBUTTONUP:
            popUp();
            break;
    }
}

void TrayIcon::popUp() {
    if (!popupMenu_) return;
    POINT cursor{};
    GetCursorPos(&cursor);
    // Without the foreground the menu would not close when the user clicks elsewhere.
    SetForegroundWindow(application_.handle());
    application_.ProcessMessages();
    TrackPopupMenu(popupMenu_, TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, popupOwner_,
                   nullptr);
    // Lets the menu of the next right click open and close normally, too.
    PostMessageW(popupOwner_, WM_NULL, 0, 0);
}

LRESULT TrayIcon::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kCallbackMessage && wParam == kIconId) {
        onMouse(static_cast<UINT>(lParam));
        return 0;
    }
    if (message == WM_CLOSE) {
        // Only the program ends this window: without it the icon and its menu would be dead.
        return 0;
    }
    if (message == taskbarCreated_) {
        // The shell restarted and forgot every icon: bring ours back as it was.
        if (shown_) notify(NIM_ADD);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
