#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (how a desktop session or a terminal ends its programs) into
// the `received` signal on the UI thread, so they end the program by its orderly teardown.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);

signals:
    void received();

private:
    QSocketNotifier* notifier_;
};
