#pragma once

#include <cstdint>
#include <string>

// The tray pictures, in the order of the tray image list.
enum class TrayPicture { Logo = 0, Play = 1, Pause = 2 };

// A message box while the program runs: an error stops what the user asked for; a warning
// precedes what goes ahead all the same.
enum class BoxKind { Error, Warning };

// What the portable form needs from a window system's view. Everything here is called on the UI
// thread and returns without running the window system's events: the core is never re-entered.
class FormView {
public:
    virtual ~FormView() = default;

    // The option editor's whole text, lines separated by CR LF.
    virtual std::u16string editorText() const = 0;
    // False when the editor could not take the text; it then holds whatever it held before.
    virtual bool setEditorText(const std::u16string& text) = 0;

    virtual void setTrayPicture(TrayPicture picture) = 0;
    // UTF-8, as every text of the program.
    virtual void setTrayHint(const std::string& hint) = 0;

    // Shows a box captioned with the application's title and returns at once; the tray icon, its
    // menu and the window go on working while it is open. While a box of the same kind is open,
    // the new one takes its place: the box on screen tells of the latest failure, not of a
    // broadcast that has gone since.
    virtual void showBox(BoxKind kind, const std::string& message) = 0;

    // A hidden native child window for libvlc's video output, created on the first call; 0 where
    // libvlc cannot draw into the window system's windows, which leaves libvlc to its own.
    virtual std::uintptr_t videoWindow() = 0;
};
