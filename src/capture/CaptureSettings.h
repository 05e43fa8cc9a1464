#pragma once

#include <string>
#include <vector>

#include "capture/CaptureArea.h"

// What the option lines of libvlc's screen capture ask of a capture that the program makes
// itself: the pictures a second, the area, the cursor. Read as libvlc reads them: a leading colon
// is optional, the last line of a name counts, numbers are parsed as libvlc parses them.
struct CaptureSettings {
    // libvlc's own default for the screen capture.
    static constexpr double kDefaultFps = 1.0;
    // Beyond any screen's refresh; also keeps the pacing's arithmetic sane.
    static constexpr double kMaxFps = 240.0;

    double fps = kDefaultFps;
    CaptureArea area;
    // libvlc draws the cursor only when a picture for it is named.
    bool cursorShown = false;
    // Every other line, unchanged and in order, for libvlc.
    std::vector<std::u16string> otherLines;

    static CaptureSettings fromOptionLines(const std::vector<std::u16string>& lines);
};
