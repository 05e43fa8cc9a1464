#pragma once

#include <functional>

#include "capture/CaptureSource.h"

// Which capture a broadcast uses, chosen at each start: in a Wayland session libvlc's capture
// sees only X11 programs' windows, so there the desktop's own screen sharing serves wherever the
// desktop offers it; libvlc's capture serves everywhere else. The offer is asked at each start,
// as a portal may start or go away while the program runs.
class CaptureChooser {
public:
    // `screenSharingOffered` is asked in a Wayland session only.
    CaptureChooser(bool waylandSession, std::function<bool()> screenSharingOffered,
                   CaptureSource& libVlcCapture, CaptureSource& desktopSharing);

    CaptureSource& operator()() const;

private:
    bool waylandSession_;
    std::function<bool()> screenSharingOffered_;
    CaptureSource& libVlcCapture_;
    CaptureSource& desktopSharing_;
};
