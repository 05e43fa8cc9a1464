// The benchmark's screen content, the same on X11 (screen_motion) and on Wayland
// (wayland_motion), so that both capture paths have the same work and the same flips to time:
//  - moving content (a scrolling checkerboard and a sweeping bar, 25 times a second) over the
//    upper part;
//  - a row of eight black or white squares below it that counts in Gray code, one square
//    flipping every 250 to 350 ms. A receiver that decodes the row knows which flip it sees.
// The layout is shared with stream.py (FLIP_ROW_FILTER there), for a 1024x768 screen.
//
// Both drawers go still on SIGUSR1 (nothing drawn, no flips: a still screen) and move again on
// SIGUSR2.
#pragma once

#include <time.h>

#include <csignal>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace motion {

constexpr int kSquares = 8;
constexpr int kSquareSize = 112;
constexpr int kRowX = 64;
constexpr int kRowY = 600;
constexpr int kMotionTop = 40;
constexpr int kMotionBottom = 560;
constexpr int kCell = 32;
constexpr int kBarWidth = 48;
constexpr int64_t kFrameNs = 40'000'000;
constexpr uint32_t kBackground = 0x203040;
constexpr uint32_t kCellColour = 0xd0a040;
constexpr uint32_t kBarColour = 0x40c0ff;

struct Fill {
    uint32_t rgb;
    int x, y, width, height;
};

inline int64_t now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The moving part at `step` on a screen `width` wide, painted in order: the background first.
inline std::vector<Fill> motionFills(int step, int width) {
    std::vector<Fill> fills{{kBackground, 0, kMotionTop, width, kMotionBottom - kMotionTop}};
    const int shift = (step * 4) % (2 * kCell);
    for (int y = kMotionTop; y < kMotionBottom; y += kCell) {
        const int row = (y - kMotionTop) / kCell;
        for (int x = -2 * kCell + shift + (row % 2) * kCell; x < width; x += 2 * kCell) {
            fills.push_back({kCellColour, x, y, kCell, kCell});
        }
    }
    fills.push_back(
        {kBarColour, (step * 12) % width, kMotionTop, kBarWidth, kMotionBottom - kMotionTop});
    return fills;
}

inline Fill squareFill(int index, bool white) {
    return {white ? 0xffffffu : 0x000000u, kRowX + index * kSquareSize, kRowY, kSquareSize,
            kSquareSize};
}

// The squares that a row showing code `before` changes to show `code`.
inline std::vector<Fill> flipFills(unsigned before, unsigned code) {
    std::vector<Fill> fills;
    for (int i = 0; i < kSquares; ++i) {
        if ((before ^ code) & (1u << i)) fills.push_back(squareFill(i, code & (1u << i)));
    }
    return fills;
}

// When the next motion frame and the next flip are due. Flips come at uneven intervals, so that
// they keep no fixed phase to any capture rate; the same seed on both desktops.
class Timeline {
public:
    explicit Timeline(int64_t start) : nextFrame_(start), nextFlip_(start + gap()) {}

    bool flipIsNext() const { return nextFlip_ <= nextFrame_; }
    int64_t nextAt() const { return flipIsNext() ? nextFlip_ : nextFrame_; }

    // The code the row shows before and after the flip that is due.
    std::pair<unsigned, unsigned> flip() {
        const unsigned before = gray(count_);
        count_ = (count_ + 1) % 256;
        nextFlip_ += gap();
        return {before, gray(count_)};
    }
    // The step of the motion frame that is due.
    int frame() {
        nextFrame_ += kFrameNs;
        return step_++;
    }
    // After a still spell: frames from `now` on, the next flip a gap later.
    void resume(int64_t now) {
        nextFrame_ = now;
        nextFlip_ = now + gap();
    }

private:
    static unsigned gray(unsigned count) { return count ^ (count >> 1); }
    int64_t gap() { return gapNs_(random_); }

    std::mt19937 random_{12345};
    std::uniform_int_distribution<int64_t> gapNs_{250'000'000, 350'000'000};
    int64_t nextFrame_;
    int64_t nextFlip_;
    unsigned count_ = 0;
    int step_ = 0;
};

// SIGUSR1 stills the screen, SIGUSR2 moves it again; SIGTERM and SIGINT end the drawer.
inline volatile std::sig_atomic_t stillRequested = 0;
inline volatile std::sig_atomic_t stopRequested = 0;

inline void onSignal(int number) {
    if (number == SIGUSR1) stillRequested = 1;
    if (number == SIGUSR2) stillRequested = 0;
    if (number == SIGTERM || number == SIGINT) stopRequested = 1;
}

inline void handleSignals() {
    for (int number : {SIGUSR1, SIGUSR2, SIGTERM, SIGINT}) std::signal(number, onSignal);
}

}  // namespace motion
