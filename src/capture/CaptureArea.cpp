/*
 * Clips a capture area to a monitor, where a width or height of 0 or less reaches to the monitor's
 * edge.
 */
#include "capture/CaptureArea.h"

#include <algorithm>

CaptureArea::Rectangle CaptureArea::within(int monitorWidth, int monitorHeight) const {
    // In long long: a corner near the limits of int plus a size must not overflow.
    const long long right = width > 0 ? static_cast<long long>(left) + width : monitorWidth;
    const long long bottom = height > 0 ? static_cast<long long>(top) + height : monitorHeight;
    // A corner left of or above the monitor moves onto it; the max keeps clamp's upper bound from
    // falling below 0 for a negative monitor size.
    const int x = std::clamp(left, 0, std::max(monitorWidth, 0));
    const int y = std::clamp(top, 0, std::max(monitorHeight, 0));
    const long long clippedRight = std::min<long long>(right, monitorWidth);
    const long long clippedBottom = std::min<long long>(bottom, monitorHeight);
    Rectangle covered{x, y, static_cast<int>(std::max<long long>(clippedRight - x, 0)),
                      static_cast<int>(std::max<long long>(clippedBottom - y, 0))};
    // E.g. left 1800 and width 400 on a 1920-wide monitor give x 1800 and width 120; an area
    // wholly off the monitor gives all zeros.
    return covered.empty() ? Rectangle{} : covered;
}
