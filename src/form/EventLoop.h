#pragma once

#include <chrono>
#include <functional>

// What the core needs of the window system's event loop, apart from the view: a way from
// libvlc's threads onto the UI thread, and one repeating timer.
class EventLoop {
public:
    virtual ~EventLoop() = default;

    // Any thread: `task` runs on the UI thread soon after, unless the loop is destroyed first.
    virtual void post(std::function<void()> task) = 0;
    // UI thread: calls `tick` every `interval` until stopTimer; a new start replaces the timer.
    virtual void startTimer(std::chrono::milliseconds interval, std::function<void()> tick) = 0;
    virtual void stopTimer() = 0;
};
