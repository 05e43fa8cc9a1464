#pragma once

#include "capture/ScreenCapture.h"
#include "form/Broadcast.h"

// libvlc's own capture of the whole screen, as on X11 and Windows.
inline Broadcast::CaptureChoice screenCaptureOnly() {
    static ScreenCapture screen(true);
    return []() -> CaptureSource& { return screen; };
}
