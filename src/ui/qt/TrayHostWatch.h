#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Looks for a notification area until one is there. Qt settles once per process, at its first
// tray icon or its first question about the tray, whether the icon is served over D-Bus
// (StatusNotifierItem: KDE Plasma, GNOME's AppIndicator, XFCE) or docked into an X11 tray window
// (XEmbed); asked before the desktop's tray has started, it settles on XEmbed for good and a
// desktop that only speaks D-Bus never shows the icon. So the icon is made only once this has
// seen a host, and this never asks Qt.
class TrayHostWatch : public QObject {
    Q_OBJECT
public:
    enum class Protocol { XEmbed, StatusNotifierItem };

    TrayHostWatch();
    // Looks at once, then at intervals until a host is seen.
    void start();

signals:
    // Once: a host is there, and Qt will serve the icon by `protocol`.
    void found(TrayHostWatch::Protocol protocol);
    // Once, when none has come within the first seconds; the watch goes on looking.
    void missing();
    // Once, when the only host is an XEmbed tray that the X server does not let this program
    // reach (see XEmbedTray); the watch stops.
    void unreachable();

private:
    void look();
    void settle(bool statusNotifierHost);
    void report(Protocol protocol);

    QTimer look_;
    QElapsedTimer since_;
    bool asking_ = false;
    bool reportedMissing_ = false;
    bool sawNone_ = false;
};
