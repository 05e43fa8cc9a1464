#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Which notification areas the desktop offers now: a StatusNotifierItem host on D-Bus (KDE
// Plasma, GNOME's AppIndicator, XFCE, gtk-sni-tray, swaybar) and an X11 tray window for XEmbed
// (trayer, tint2, xfce). Either may start after the program, restart, or give way to the other
// kind at any time, so this looks for as long as the program runs: a few times a second at first,
// then once a second.
class TrayHostWatch : public QObject {
    Q_OBJECT
public:
    struct Hosts {
        bool statusNotifier = false;
        bool xembed = false;
        bool operator==(const Hosts& other) const {
            return statusNotifier == other.statusNotifier && xembed == other.xembed;
        }
    };

    TrayHostWatch();
    // Looks at once, then at intervals.
    void start();

signals:
    // The hosts there now, at the first look and at each change.
    void changed(TrayHostWatch::Hosts hosts);
    // Once, when none has come within the first seconds; the watch goes on looking.
    void missing();
    // Once, when the only host is an XEmbed tray that the X server does not let this program
    // reach (see XEmbedTray); the watch stops.
    void unreachable();

private:
    void look();
    void settle(bool statusNotifierHost);

    QTimer look_;
    QElapsedTimer since_;
    // Since when a D-Bus host has been registered, if it came after the first look.
    QElapsedTimer newHostSince_;
    Hosts hosts_;
    bool reported_ = false;
    // A tray that goes away for a while is no missing notification area.
    bool sawHost_ = false;
    bool reportedMissing_ = false;
    bool asking_ = false;
};
