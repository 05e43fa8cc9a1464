// The benchmark's screen content, drawn straight onto the root window of $DISPLAY:
//  - moving content (a scrolling checkerboard and a sweeping bar, 25 times a second) over the
//    upper part, so that every sender has real work to do;
//  - a row of eight black or white squares below it that counts in Gray code, one square
//    flipping every 250 to 350 ms. A receiver that decodes the row knows which flip it sees.
//
//     screen_motion FLIP_LOG
//
// After each flip has reached the X server (XSync), one line "CODE NS" goes to FLIP_LOG: the
// row's code and CLOCK_MONOTONIC in nanoseconds. SIGTERM or SIGINT ends it.
// The layout is shared with bench.py (FLIP_ROW there).
#include <X11/Xlib.h>
#include <time.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace {
constexpr int kSquares = 8;
constexpr int kSquareSize = 112;
constexpr int kRowX = 64;
constexpr int kRowY = 600;
constexpr int kMotionTop = 40;
constexpr int kMotionBottom = 560;
constexpr int kCell = 32;
constexpr int64_t kFrameNs = 40'000'000;

volatile std::sig_atomic_t stopping = 0;
void onStopSignal(int) { stopping = 1; }

int64_t now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void sleepUntil(int64_t deadline) {
    timespec t{time_t(deadline / 1000000000), long(deadline % 1000000000)};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);
}

class Canvas {
public:
    explicit Canvas(Display* display)
        : display_(display),
          root_(DefaultRootWindow(display)),
          gc_(XCreateGC(display, root_, 0, nullptr)),
          width_(DisplayWidth(display, DefaultScreen(display))) {}

    void drawMotion(int step) {
        XSetForeground(display_, gc_, 0x203040);
        XFillRectangle(display_, root_, gc_, 0, kMotionTop, width_, kMotionBottom - kMotionTop);
        std::vector<XRectangle> cells;
        const int shift = (step * 4) % (2 * kCell);
        for (int y = kMotionTop; y < kMotionBottom; y += kCell) {
            const int row = (y - kMotionTop) / kCell;
            for (int x = -2 * kCell + shift + (row % 2) * kCell; x < width_; x += 2 * kCell) {
                cells.push_back({short(x), short(y), kCell, kCell});
            }
        }
        XSetForeground(display_, gc_, 0xd0a040);
        XFillRectangles(display_, root_, gc_, cells.data(), int(cells.size()));
        XSetForeground(display_, gc_, 0x40c0ff);
        const int sweep = (step * 12) % width_;
        XFillRectangle(display_, root_, gc_, sweep, kMotionTop, 48, kMotionBottom - kMotionTop);
        XFlush(display_);
    }

    void drawSquare(int index, bool white) {
        XSetForeground(display_, gc_, white ? 0xffffff : 0x000000);
        XFillRectangle(display_, root_, gc_, kRowX + index * kSquareSize, kRowY, kSquareSize,
                       kSquareSize);
    }

private:
    Display* display_;
    Window root_;
    GC gc_;
    int width_;
};
}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: screen_motion FLIP_LOG\n");
        return 2;
    }
    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGINT, onStopSignal);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "screen_motion: cannot open the display\n");
        return 2;
    }
    std::FILE* log = std::fopen(argv[1], "w");
    if (!log) {
        std::perror(argv[1]);
        return 2;
    }
    Canvas screen(display);
    unsigned count = 0;
    for (int i = 0; i < kSquares; ++i) screen.drawSquare(i, false);
    XSync(display, False);
    std::fprintf(log, "0 %lld\n", static_cast<long long>(now()));
    std::fflush(log);

    // Flips at uneven intervals, so that they keep no fixed phase to any capture rate.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int64_t> flipGap(250'000'000, 350'000'000);
    int64_t nextFrame = now();
    int64_t nextFlip = nextFrame + flipGap(random);
    int step = 0;
    while (!stopping) {
        if (nextFlip <= nextFrame) {
            sleepUntil(nextFlip);
            const unsigned before = count ^ (count >> 1);
            count = (count + 1) % 256;
            const unsigned code = count ^ (count >> 1);
            const unsigned changed = before ^ code;
            for (int i = 0; i < kSquares; ++i) {
                if (changed & (1u << i)) screen.drawSquare(i, code & (1u << i));
            }
            XSync(display, False);
            std::fprintf(log, "%u %lld\n", code, static_cast<long long>(now()));
            std::fflush(log);
            nextFlip += flipGap(random);
        } else {
            sleepUntil(nextFrame);
            screen.drawMotion(step++);
            nextFrame += kFrameNs;
        }
    }
    std::fclose(log);
    XCloseDisplay(display);
    return 0;
}
