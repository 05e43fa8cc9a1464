#pragma once

#include <windows.h>

#include "form/EventLoop.h"

// The core's way onto the Win32 message loop: a message-only window of its own. A task posted
// from any thread travels as a message to it; the timer ticks there.
class Win32EventLoop : public EventLoop {
public:
    explicit Win32EventLoop(HINSTANCE instance);
    // Drops the tasks that are still queued without running them.
    ~Win32EventLoop() override;
    Win32EventLoop(const Win32EventLoop&) = delete;
    Win32EventLoop& operator=(const Win32EventLoop&) = delete;

    void post(std::function<void()> task) override;
    void startTimer(std::chrono::milliseconds interval, std::function<void()> tick) override;
    void stopTimer() override;

private:
    friend class WindowOwner;
    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    std::function<void()> tick_;
};
