#pragma once

#include <windows.h>
#include <memory>
#include <mutex>
#include <string>

// The program's message boxes, each with a single "OK" button and a text bounded to fit the
// screen.
namespace MessageDialog {

// Where the boxes of one kind are shown, one at a time. Shared with the threads that show
// them, so that a box may outlive its caller.
struct Place {
    std::mutex lock;
    // The box on screen, once it has appeared.
    HWND box = nullptr;
    // The number of the latest box shown here; an earlier one closes as it appears.
    unsigned latest = 0;
};

// Modal, for the start-up, whose boxes come before anything else: no icon for the refusals.
void plain(HWND owner, const std::u16string& caption, const std::u16string& text);
// Modal, with an error icon: a start-up that failed. `text` is UTF-8, as the core's
// exceptions carry it.
void error(HWND owner, const std::u16string& caption, const std::string& text);

// Shows a box with `icon` (an MB_ICON… flag) on a thread of its own and returns at once, so
// that no message loop runs inside the caller; the tray and the window stay live meanwhile.
// The box takes the place of the one `place` shows, if any, which closes: a message box
// cannot be given a new text.
void open(const std::shared_ptr<Place>& place, UINT icon, const std::u16string& caption,
          const std::string& text);

}  // namespace MessageDialog
