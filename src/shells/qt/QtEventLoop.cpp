/*
 * Runs posted tasks as queued calls on this object's thread and drives one repeating QTimer whose
 * timeout calls the latest tick.
 */
#include "shells/qt/QtEventLoop.h"

QtEventLoop::QtEventLoop() {
    connect(&timer_, &QTimer::timeout, this, [this] { tick_(); });
}

void QtEventLoop::post(std::function<void()> task) {
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

void QtEventLoop::startTimer(std::chrono::milliseconds interval, std::function<void()> tick) {
    tick_ = std::move(tick);
    timer_.start(interval);
}

void QtEventLoop::stopTimer() { timer_.stop(); }
