#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (how a desktop session or a terminal ends its programs) into
// the `received` signal on the UI thread, so they end the program by its orderly teardown.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Blocks those signals in the calling thread, and in every thread it starts from now on, until
    // a TerminationSignals is constructed: one that comes during start-up waits instead of ending
    // the program on the spot. Call it first thing in main.
    static void holdBack();

    // Installs the handler and lets held-back signals through. Throws std::system_error when the
    // channel to the UI thread cannot be made; the signals are let through then as well.
    explicit TerminationSignals(QObject* parent = nullptr);

signals:
    void received();

private:
    QSocketNotifier* notifier_;
};
