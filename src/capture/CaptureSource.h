#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// One way of capturing the desktop for a broadcast: libvlc's own screen capture, or a capture that
// the desktop hands over (the ScreenCast portal on Wayland). Each turns the option lines into the
// media that libvlc plays. Everything here is for the UI thread.
class CaptureSource {
public:
    struct Media {
        std::u16string mrl;
        // The option lines as libvlc takes them, in order.
        std::vector<std::u16string> options;
        // False where the capture shows only part of the desktop (the X11 capture in a Wayland
        // session sees only the windows of X11 programs).
        bool wholeDesktop = true;
    };
    struct Callbacks {
        // Once, with the media to play.
        std::function<void(Media)> ready;
        // Once, with the whole sentence for the user: before `ready`, when the capture cannot
        // begin; after it, when the capture ends on its own.
        std::function<void(std::string)> failed;
    };

    virtual ~CaptureSource() = default;

    // Begins capturing as `optionLines` (the lines that are not comments) ask. Returns the media
    // when it is ready at once; otherwise nothing, and a callback follows later from the event
    // loop. Throws UserError when it cannot begin at all.
    virtual std::optional<Media> open(const std::vector<std::u16string>& optionLines,
                                      Callbacks callbacks) = 0;
    // Ends the capture, or the preparation under way; no callback comes after it.
    virtual void close() = 0;
};
