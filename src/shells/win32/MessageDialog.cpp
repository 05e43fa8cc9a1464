/*
 * Shows the program's message boxes, their text fitted by BoxText and converted to UTF-16. plain
 * and error block their caller. open shows the box on a detached thread: each call takes a new
 * number from its Place and closes the box shown there. A CBT hook on the box's thread learns the
 * box's window, then either records it in the Place or closes it if a newer number was taken
 * meanwhile.
 */
#include "shells/win32/MessageDialog.h"

#include <thread>
#include <utility>

#include "messages/BoxText.h"
#include "shells/win32/WideText.h"
#include "unicode/UnicodeText.h"

namespace {
std::wstring fitted(std::string_view text) { return WideText::fromUtf8(BoxText::fitted(text)); }

// MessageBoxW returns as if OK were pressed; posting works from any thread.
void closeBox(HWND box) { PostMessageW(box, WM_COMMAND, IDOK, 0); }

// The box that the calling thread shows.
struct ShownHere {
    MessageDialog::Place* place;
    unsigned number;
    HWND box = nullptr;
};
// Per thread, since each box from open has its own thread and hook.
thread_local ShownHere* shownHere = nullptr;

// MessageBoxW tells no one its window: this hook on the box's thread learns it as the box is
// first activated.
LRESULT CALLBACK onBoxEvent(int code, WPARAM wParam, LPARAM lParam) {
    // Only the first activation counts; later ones leave the Place alone.
    if (code == HCBT_ACTIVATE && shownHere && !shownHere->box) {
        shownHere->box = reinterpret_cast<HWND>(wParam);
        std::lock_guard<std::mutex> guard(shownHere->place->lock);
        if (shownHere->number == shownHere->place->latest) {
            shownHere->place->box = shownHere->box;
        } else {
            // A newer box was asked for while this one was on its way.
            closeBox(shownHere->box);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
}  // namespace

void MessageDialog::plain(HWND owner, const std::u16string& caption, const std::u16string& text) {
    MessageBoxW(owner, fitted(UnicodeText::toUtf8(text)).c_str(), WideText::of(caption), MB_OK);
}

void MessageDialog::error(HWND owner, const std::u16string& caption, const std::string& text) {
    MessageBoxW(owner, fitted(text).c_str(), WideText::of(caption), MB_OK | MB_ICONERROR);
}

void MessageDialog::open(const std::shared_ptr<Place>& place, UINT icon,
                         const std::u16string& caption, const std::string& text) {
    unsigned number;
    HWND previous;
    {
        std::lock_guard<std::mutex> guard(place->lock);
        // Example: two quick calls take 1 and 2; box 1, activating after the second call, sees
        // latest 2 and closes itself.
        number = ++place->latest;
        previous = std::exchange(place->box, nullptr);
    }
    if (previous) closeBox(previous);
    std::thread([place, number, icon, caption = std::wstring(WideText::of(caption)),
                 text = fitted(text)] {
        ShownHere here{place.get(), number};
        shownHere = &here;
        const HHOOK hook = SetWindowsHookExW(WH_CBT, onBoxEvent, nullptr, GetCurrentThreadId());
        MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | icon | MB_SETFOREGROUND);
        if (hook) UnhookWindowsHookEx(hook);
        std::lock_guard<std::mutex> guard(place->lock);
        // A newer box may already hold the Place; its handle is kept.
        if (place->box == here.box) place->box = nullptr;
    }).detach();
}
