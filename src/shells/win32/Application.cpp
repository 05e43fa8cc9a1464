#include "shells/win32/Application.h"
#include "messages/Messages.h"

#include <stdexcept>

#include "shells/win32/WideText.h"
#include "shells/win32/WindowOwner.h"

namespace {
const wchar_t kWindowClass[] = L"BFDeskcastApplication";
}

Application::Application(HINSTANCE instance, std::u16string title)
    : instance_(instance), title_(std::move(title)), icon_(LoadIconW(instance, L"MAINICON")) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &WindowOwner::procedure<Application>;
    windowClass.hInstance = instance_;
    windowClass.hIcon = icon_;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);

    // No size, so nothing of it is ever drawn; a caption and a system menu, so that the taskbar
    // button offers Minimize, Restore and Close.
    const int x = GetSystemMetrics(SM_CXSCREEN) / 2;
    const int y = GetSystemMetrics(SM_CYSCREEN) / 2;
    handle_ = CreateWindowExW(0, kWindowClass, WideText::of(title_),
                              WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                              x, y, 0, 0, nullptr, nullptr, instance_, this);
    if (!handle_) throw std::runtime_error(Messages::kCannotCreateApplicationWindow);
}

Application::~Application() { DestroyWindow(handle_); }

int Application::Run() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

void Application::Terminate() { PostQuitMessage(0); }

void Application::ProcessMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Left for the main loop, which ends on it.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Application::showTaskbarButton() {
    if (!IsWindowVisible(handle_)) ShowWindow(handle_, SW_SHOWNA);
}

void Application::hideTaskbarButton() {
    if (IsWindowVisible(handle_) && !IsIconic(handle_)) ShowWindow(handle_, SW_HIDE);
}

void Application::Minimize() {
    if (IsIconic(handle_)) return;
    ShowWindow(handle_, SW_MINIMIZE);
    if (mainForm_ && IsWindowVisible(mainForm_)) {
        ShowWindow(mainForm_, SW_HIDE);
        mainFormMinimized_ = true;
    }
}

void Application::Restore() {
    if (!IsIconic(handle_)) return;
    ShowWindow(handle_, SW_RESTORE);
    if (mainFormMinimized_) {
        mainFormMinimized_ = false;
        ShowWindow(mainForm_, SW_SHOW);
        SetActiveWindow(mainForm_);
    }
}

void Application::BringToFront() {
    const HWND window = GetLastActivePopup(handle_);
    if (window && window != handle_ && IsWindowVisible(window) && IsWindowEnabled(window)) {
        SetForegroundWindow(window);
    }
}

LRESULT Application::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SYSCOMMAND:
            switch (wParam & 0xFFF0) {
                case SC_MINIMIZE:
                    Minimize();
                    return 0;
                case SC_RESTORE:
                    Restore();
                    return 0;
            }
            break;
        case WM_CLOSE:
            // From the taskbar button's Close or from another program. Closing the main form ends
            // the program in order; the default would destroy this window and the form it owns
            // while the program runs on without them.
            if (mainForm_) PostMessageW(mainForm_, WM_CLOSE, 0, 0);
            return 0;
        case WM_SETFOCUS:
            // Activated through its taskbar button: the focus belongs to the visible window.
            if (const HWND window = GetLastActivePopup(handle_);
                window != handle_ && IsWindowVisible(window) && IsWindowEnabled(window)) {
                SetFocus(window);
                return 0;
            }
            break;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            // The process is ended once this returns, so the teardown cannot wait for the loop.
            if (wParam && sessionEnd_) {
                sessionEnd_();
                ExitProcess(0);
            }
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
