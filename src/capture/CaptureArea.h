#pragma once

// The part of the monitor to broadcast, as libvlc's screen capture takes it: the top-left corner,
// and a width and height of 0 for "to the monitor's edge".
struct CaptureArea {
    struct Rectangle {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool empty() const { return width <= 0 || height <= 0; }
    };

    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    // What of a monitor of this size the area covers; empty when it lies off the monitor.
    Rectangle within(int monitorWidth, int monitorHeight) const;
};
