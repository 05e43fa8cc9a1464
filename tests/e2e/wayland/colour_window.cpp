// A full-screen Wayland (or X11) window of known colours, for the tests to find in the broadcast.
//
//   colour_window [--every MS] [--corner X,Y] [--size WxH] COLOUR [COLOUR COLOUR COLOUR]
//
// One colour fills the window; four fill its quarters (top left, top right, bottom left, bottom
// right) around the point X,Y, by default its centre. With --every the colours move one place
// each MS milliseconds: a screen that keeps changing. With --size the window has that size and no
// other, which makes it float on sway.
//
// Without --every the window draws the same colours again every kRepaintMilliseconds: a screen
// that looks still, yet is never without damage. wlroots' screen capture sends a frame only after
// damage, and a capture that missed the first frame would otherwise wait for one for ever.
#include <QColor>
#include <QGuiApplication>
#include <QPainter>
#include <QPoint>
#include <QRasterWindow>
#include <QSize>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <optional>

constexpr int kRepaintMilliseconds = 250;

class ColourWindow : public QRasterWindow {
public:
    ColourWindow(QList<QColor> colours, std::optional<QPoint> corner)
        : colours_(std::move(colours)), corner_(corner) {}

    void turn() {
        colours_.append(colours_.takeFirst());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (colours_.size() == 1) {
            painter.fillRect(0, 0, width(), height(), colours_[0]);
            return;
        }
        const QPoint c = corner_.value_or(QPoint(width() / 2, height() / 2));
        painter.fillRect(0, 0, c.x(), c.y(), colours_[0]);
        painter.fillRect(c.x(), 0, width() - c.x(), c.y(), colours_[1]);
        painter.fillRect(0, c.y(), c.x(), height() - c.y(), colours_[2]);
        painter.fillRect(c.x(), c.y(), width() - c.x(), height() - c.y(), colours_[3]);
    }

private:
    QList<QColor> colours_;
    std::optional<QPoint> corner_;
};

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int every = 0;
    std::optional<QPoint> corner;
    std::optional<QSize> size;
    while (args.size() >= 2 && args[0].startsWith("--")) {
        const QString option = args.takeFirst(), value = args.takeFirst();
        if (option == "--every") {
            every = value.toInt();
        } else if (option == "--corner") {
            corner = QPoint(value.section(',', 0, 0).toInt(), value.section(',', 1, 1).toInt());
        } else if (option == "--size") {
            size = QSize(value.section('x', 0, 0).toInt(), value.section('x', 1, 1).toInt());
        } else {
            args.clear();
        }
    }
    QList<QColor> colours;
    for (const QString& name : args) colours.append(QColor(name));
    if ((colours.size() != 1 && colours.size() != 4) ||
        std::any_of(colours.begin(), colours.end(), [](const QColor& c) { return !c.isValid(); })) {
        std::fprintf(stderr,
                     "usage: colour_window [--every MS] [--corner X,Y] [--size WxH] COLOUR "
                     "[3 more]\n");
        return 2;
    }
    ColourWindow window(colours, corner);
    if (size) {
        window.setMinimumSize(*size);
        window.setMaximumSize(*size);
        window.resize(*size);
        window.show();
    } else {
        window.showFullScreen();
    }
    QTimer timer;
    if (every > 0) {
        QObject::connect(&timer, &QTimer::timeout, &window, &ColourWindow::turn);
        timer.start(every);
    } else {
        QObject::connect(&timer, &QTimer::timeout, &window, [&window] { window.update(); });
        timer.start(kRepaintMilliseconds);
    }
    return app.exec();
}
