#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "capture/CaptureArea.h"
#include "capture/FeederClock.h"

// Hands libvlc the desktop's newest picture at a steady rate, as libvlc's own screen capture
// does. A desktop sends a frame only when something on it changes (a still screen may send none
// for many seconds), while receivers expect a steady stream: so the feeder keeps the newest frame
// and lends it once a tick of its own clock, repeated when none came, stamped with that clock's
// time. The pictures keep the size of the first frame's area; a later frame of another size is
// scaled into it, so a change of the monitor's size never reaches libvlc as a garbled picture.
//
// put() is for the capture's thread, take() and release() for libvlc's input thread, the rest
// for any thread.
class FrameFeeder {
public:
    // Four bytes a pixel, the fourth unused: blue first (libvlc's RV32) or red first.
    enum class PixelOrder { Bgrx, Rgbx };
    enum class Stored { First, Next, OffArea };
    struct Picture {
        const std::uint8_t* pixels;
        std::size_t bytes;
        // On the feeder's clock, from the first picture.
        std::int64_t microseconds;
    };

    FrameFeeder(double fps, CaptureArea area, FeederClock& clock = FeederClock::steady());
    FrameFeeder(const FrameFeeder&) = delete;
    FrameFeeder& operator=(const FrameFeeder&) = delete;

    // Copies the area out of a frame whose rows are `stride` bytes apart. OffArea, and nothing
    // kept, when the area lies off this frame.
    Stored put(const std::uint8_t* pixels, int width, int height, std::size_t stride,
               PixelOrder order);
    // The capture has ended: take() gives no picture from now on, a waiting one included.
    void end();

    // Waits for the next tick and lends the newest picture until release(); nothing once the
    // capture has ended. Only after the first frame.
    std::optional<Picture> take();
    void release();

    // The options that make libvlc's "imem://" input take its pictures from here.
    std::vector<std::u16string> imemOptions() const;

private:
    void copyScaled(const std::uint8_t* pixels, std::size_t stride, CaptureArea::Rectangle from,
                    PixelOrder order);

    const double fps_;
    const CaptureArea area_;
    FeederClock& clock_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::vector<std::uint8_t> picture_;
    // The pictures' size, fixed by the first frame; 0 before it.
    int width_ = 0;
    int height_ = 0;
    bool ended_ = false;
    FeederClock::TimePoint start_{};
    std::int64_t ticks_ = 0;
    // The first picture's stamp; the others follow it tick by tick.
    std::int64_t firstStamp_ = 0;
};
