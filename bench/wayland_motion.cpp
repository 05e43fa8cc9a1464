// The benchmark's screen content (see motion_pattern.h) as a full-screen Wayland window, for the
// capture through the desktop's ScreenCast portal. Qt's Wayland platform draws it into shared
// memory, as most Wayland programs on a machine without a GPU do.
//
//     QT_QPA_PLATFORM=wayland wayland_motion FLIP_LOG
//
// After each flip has been committed to the compositor, one line "CODE NS" goes to FLIP_LOG: the
// row's code and CLOCK_MONOTONIC in nanoseconds. Qt sends the commit as soon as the event loop
// next waits, well under a millisecond later; X11's counterpart waits for the server's answer
// instead (XSync), which Qt's Wayland platform does not offer. The first line comes once the
// window has been shown whole. SIGUSR1 stills the screen, SIGUSR2 moves it again, SIGTERM or
// SIGINT ends it.
#include <QBackingStore>
#include <QColor>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <optional>
#include <vector>

#include "motion_pattern.h"

namespace {

constexpr int kStillPollMs = 20;

class MotionWindow : public QWindow {
public:
    explicit MotionWindow(std::FILE* log) : log_(log), store_(this) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, [this] { step(); });
    }

protected:
    void resizeEvent(QResizeEvent* event) override { store_.resize(event->size()); }

    void exposeEvent(QExposeEvent*) override {
        if (!isExposed() || width() <= 0) return;
        std::vector<motion::Fill> whole{{0x000000, 0, 0, width(), height()}};
        const auto moving = motion::motionFills(0, width());
        whole.insert(whole.end(), moving.begin(), moving.end());
        for (int i = 0; i < motion::kSquares; ++i) whole.push_back(motion::squareFill(i, false));
        draw(whole);
        if (timeline_) return;
        std::fprintf(log_, "0 %lld\n", static_cast<long long>(motion::now()));
        std::fflush(log_);
        timeline_.emplace(motion::now());
        schedule();
    }

private:
    void draw(const std::vector<motion::Fill>& fills) {
        QRegion damage;
        for (const auto& fill : fills) damage += QRect(fill.x, fill.y, fill.width, fill.height);
        damage &= QRect(QPoint(0, 0), size());
        store_.beginPaint(damage);
        {
            QPainter painter(store_.paintDevice());
            for (const auto& fill : fills) {
                painter.fillRect(fill.x, fill.y, fill.width, fill.height,
                                 QColor::fromRgb(fill.rgb));
            }
        }
        store_.endPaint();
        store_.flush(damage);
    }

    void schedule() {
        if (motion::stillRequested) {
            timer_.start(kStillPollMs);
            return;
        }
        const auto wait = (timeline_->nextAt() - motion::now()) / 1'000'000;
        timer_.start(int(std::max<int64_t>(0, wait)));
    }

    void step() {
        if (motion::stopRequested) {
            QGuiApplication::quit();
            return;
        }
        if (motion::stillRequested) {
            still_ = true;
        } else if (still_) {
            still_ = false;
            timeline_->resume(motion::now());
        } else if (motion::now() >= timeline_->nextAt()) {
            if (timeline_->flipIsNext()) {
                const auto [before, code] = timeline_->flip();
                draw(motion::flipFills(before, code));
                std::fprintf(log_, "%u %lld\n", code, static_cast<long long>(motion::now()));
                std::fflush(log_);
            } else {
                draw(motion::motionFills(timeline_->frame(), width()));
            }
        }
        schedule();
    }

    std::FILE* log_;
    QBackingStore store_;
    QTimer timer_;
    std::optional<motion::Timeline> timeline_;
    bool still_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: wayland_motion FLIP_LOG\n");
        return 2;
    }
    std::FILE* log = std::fopen(argv[1], "w");
    if (!log) {
        std::perror(argv[1]);
        return 2;
    }
    motion::handleSignals();
    MotionWindow window(log);
    window.showFullScreen();
    const int status = app.exec();
    std::fclose(log);
    return status;
}
