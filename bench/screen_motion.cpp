// The benchmark's screen content on X11 (see motion_pattern.h), drawn straight onto the root
// window of $DISPLAY.
//
//     screen_motion FLIP_LOG
//
// After each flip has reached the X server (XSync), one line "CODE NS" goes to FLIP_LOG: the
// row's code and CLOCK_MONOTONIC in nanoseconds. SIGUSR1 stills the screen, SIGUSR2 moves it
// again, SIGTERM or SIGINT ends it.
#include <X11/Xlib.h>
#include <time.h>

#include <cstdio>
#include <vector>

#include "motion_pattern.h"

namespace {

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

    int width() const { return width_; }

    // Runs of one colour go in one request, as a drawing program would send them.
    void draw(const std::vector<motion::Fill>& fills) {
        std::vector<XRectangle> run;
        for (std::size_t i = 0; i < fills.size(); ++i) {
            const auto& fill = fills[i];
            run.push_back({short(fill.x), short(fill.y), (unsigned short)fill.width,
                           (unsigned short)fill.height});
            if (i + 1 == fills.size() || fills[i + 1].rgb != fill.rgb) {
                XSetForeground(display_, gc_, fill.rgb);
                XFillRectangles(display_, root_, gc_, run.data(), int(run.size()));
                run.clear();
            }
        }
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
    motion::handleSignals();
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
    std::vector<motion::Fill> row;
    for (int i = 0; i < motion::kSquares; ++i) row.push_back(motion::squareFill(i, false));
    screen.draw(row);
    XSync(display, False);
    std::fprintf(log, "0 %lld\n", static_cast<long long>(motion::now()));
    std::fflush(log);

    motion::Timeline timeline(motion::now());
    bool still = false;
    while (!motion::stopRequested) {
        if (motion::stillRequested) {
            still = true;
            sleepUntil(motion::now() + 20'000'000);
            continue;
        }
        if (still) {
            still = false;
            timeline.resume(motion::now());
        }
        sleepUntil(timeline.nextAt());
        if (motion::stillRequested || motion::stopRequested) continue;
        if (timeline.flipIsNext()) {
            const auto [before, code] = timeline.flip();
            screen.draw(motion::flipFills(before, code));
            XSync(display, False);
            std::fprintf(log, "%u %lld\n", code, static_cast<long long>(motion::now()));
            std::fflush(log);
        } else {
            screen.draw(motion::motionFills(timeline.frame(), screen.width()));
            XFlush(display);
        }
    }
    std::fclose(log);
    XCloseDisplay(display);
    return 0;
}
