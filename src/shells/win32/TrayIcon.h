#pragma once

#include <windows.h>
#include <functional>
#include <string>

class Application;
class ImageList;

// The program's notification-area icon. A click (left press, then release) runs OnClick once;
// a right release opens the pop-up menu. The shell reports to a hidden window of the icon's own,
// a top-level one because only those receive the "TaskbarCreated" broadcast.
class TrayIcon {
public:
    TrayIcon(Application& application, const ImageList& icons);
    // Takes the icon out of the notification area.
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    std::function<void()> OnClick;

    // `owner` receives the menu's WM_COMMAND.
    void setPopupMenu(HMENU menu, HWND owner);
    // Takes effect at once when shown; at most 127 characters reach the shell.
    // `hint` is UTF-8.
    void setHint(const std::string& hint);
    void setIconIndex(int index);
    // Adds the icon to the notification area.
    void show();

private:
    friend class WindowOwner;
    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void onMouse(UINT message);
    void popUp();
    void notify(DWORD action);

    Application& application_;
    const ImageList& icons_;
    const UINT taskbarCreated_;
    HWND window_ = nullptr;
    HMENU popupMenu_ = nullptr;
    HWND popupOwner_ = nullptr;
    std::wstring hint_;
    int iconIndex_ = 0;
    bool shown_ = false;
    bool leftPressed_ = false;
};
