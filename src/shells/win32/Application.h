#pragma once

#include <windows.h>
#include <functional>
#include <string>

// The application's own window: never seen itself, it owns the configuration window and carries
// the program's taskbar button (the title and the program icon) while that window is visible, so
// the configuration window gets no button of its own. Minimising, restoring and closing from the
// taskbar address this window.
class Application {
public:
    Application(HINSTANCE instance, std::u16string title);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    HINSTANCE instance() const { return instance_; }
    HWND handle() const { return handle_; }
    const std::u16string& Title() const { return title_; }
    HICON icon() const { return icon_; }

    // The window that a close request to this one closes and that minimising takes along.
    void setMainForm(HWND form) { mainForm_ = form; }
    // Runs the teardown when the Windows session ends, before the process is ended.
    void setSessionEndHandler(std::function<void()> teardown) { sessionEnd_ = std::move(teardown); }

    // Dispatches messages until Terminate; returns the exit code.
    int Run();
    void Terminate();
    void ProcessMessages();

    void showTaskbarButton();
    void hideTaskbarButton();
    // Minimises the application: the main form leaves the screen with it, the button stays.
    void Minimize();
    // Undoes Minimize; does nothing unless the application is minimised.
    void Restore();
    // Makes the most recently active window of the program the foreground window.
    void BringToFront();

private:
    friend class WindowOwner;
    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HINSTANCE instance_;
    std::u16string title_;
    HICON icon_;
    HWND handle_ = nullptr;
    HWND mainForm_ = nullptr;
    bool mainFormMinimized_ = false;
    std::function<void()> sessionEnd_;
};
