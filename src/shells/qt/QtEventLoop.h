#pragma once

#include <QObject>
#include <QTimer>

#include "form/EventLoop.h"

// The core's way onto Qt's event loop. Tasks posted from other threads are queued calls on this
// object, so none runs once it is destroyed.
class QtEventLoop : public QObject, public EventLoop {
    Q_OBJECT
public:
    QtEventLoop();

    void post(std::function<void()> task) override;
    void startTimer(std::chrono::milliseconds interval, std::function<void()> tick) override;
    void stopTimer() override;

private:
    QTimer timer_;
    std::function<void()> tick_;
};
