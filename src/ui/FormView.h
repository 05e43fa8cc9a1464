#pragma once

#include <cstdint>
#include <string>

// What the portable form needs from a window system. Everything here is called on the UI thread,
// except postPlayerEvent.
class FormView {
public:
    virtual ~FormView() = default;

    // The option editor's whole text, lines separated by CR LF.
    virtual std::u16string editorText() const = 0;
    // False when the editor could not take the text; it then holds whatever it held before.
    virtual bool setEditorText(const std::u16string& text) = 0;

    virtual void setTrayPicture(int index) = 0;
    virtual void setTrayHint(const std::u16string& hint) = 0;

    // The modal error box of the application, captioned with its title. Its message loop goes on
    // delivering clicks, timer ticks and player events meanwhile.
    virtual void showErrorBox(const std::string& message) = 0;

    // Runs or stops a timer that calls DeskcastForm::WatchTimerTick about once a second.
    virtual void setWatchTimer(bool running) = 0;

    // A hidden native child window for libvlc's video output, created on the first call.
    virtual std::uintptr_t videoWindow() = 0;
    // Called on libvlc's threads: queue the event to the UI thread and hand it to
    // DeskcastForm::DispatchPlayerEvent there.
    virtual void postPlayerEvent(int eventType) = 0;
};
