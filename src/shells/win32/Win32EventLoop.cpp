/*
 * Carries posted tasks and timer ticks onto the thread that owns the loop's message-only window.
 * post puts each task on the heap and sends its pointer in a message; handle takes that pointer
 * back, runs the task and frees it. The destructor frees the tasks still queued without running
 * them. startTimer keeps one callback in tick_, and each WM_TIMER of the loop's timer calls it on
 * the same thread.
 */
#include "shells/win32/Win32EventLoop.h"
#include "messages/Messages.h"

#include <memory>
#include <stdexcept>

#include "shells/win32/WindowOwner.h"

namespace {
const wchar_t kWindowClass[] = L"BFDeskcastEventLoop";
// The window message that carries libvlc's events, and every other posted task, to the UI thread.
constexpr UINT kTaskMessage = 5266;
constexpr UINT_PTR kTimerId = 1;
}  // namespace

Win32EventLoop::Win32EventLoop(HINSTANCE instance) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // WindowOwner stores `this`, passed as the creation parameter, at WM_NCCREATE, so every later
    // message reaches this object's handle.
    windowClass.lpfnWndProc = &WindowOwner::procedure<Win32EventLoop>;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);
    // HWND_MESSAGE makes a window that is never shown yet still receives posted messages and timer
    // messages.
    window_ =
        CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
    if (!window_) throw std::runtime_error(Messages::kCannotCreateLoopWindow);
}

Win32EventLoop::~Win32EventLoop() {
    KillTimer(window_, kTimerId);
    MSG message;
    // Only this window's task messages are taken out; each still owns a heap task that would
    // otherwise never be freed.
    while (PeekMessageW(&message, window_, kTaskMessage, kTaskMessage, PM_REMOVE)) {
        delete reinterpret_cast<std::function<void()>*>(message.lParam);
    }
    DestroyWindow(window_);
}

void Win32EventLoop::post(std::function<void()> task) {
    auto queued = std::make_unique<std::function<void()>>(std::move(task));
    // Ownership passes to the message only once it is queued; if posting fails, the unique_ptr
    // frees the task here and it never runs.
    if (PostMessageW(window_, kTaskMessage, 0, reinterpret_cast<LPARAM>(queued.get()))) {
        queued.release();
    }
}

void Win32EventLoop::startTimer(std::chrono::milliseconds interval, std::function<void()> tick) {
    tick_ = std::move(tick);
    SetTimer(window_, kTimerId, static_cast<UINT>(interval.count()), nullptr);
}

void Win32EventLoop::stopTimer() { KillTimer(window_, kTimerId); }

LRESULT Win32EventLoop::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kTaskMessage: {
            // The unique_ptr frees the task after it has run, and also if it throws.
            const std::unique_ptr<std::function<void()>> task(
                reinterpret_cast<std::function<void()>*>(lParam));
            (*task)();
            return 0;
        }
        case WM_TIMER:
            // A tick of any other timer id is left alone.
            if (wParam == kTimerId && tick_) tick_();
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
