#pragma once

#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QImage>
#include <QObject>
#include <QTimer>

#include "shells/qt/tray/DBusMenu.h"
#include "shells/qt/tray/DBusTrayTypes.h"

class QMenu;

// The tray icon as org.kde.StatusNotifierItem on the session bus, with its menu as
// com.canonical.dbusmenu: what the D-Bus hosts of KDE Plasma, GNOME's AppIndicator, XFCE,
// gtk-sni-tray and swaybar draw.
//
// Served by the program itself rather than by Qt, which settles on D-Bus or XEmbed once per
// process and registers with the watcher only once, at the moment the watcher's name appears and
// before it can answer. Here, once announced, the item is listed again by every watcher that
// comes after, until the watcher lists it.
class StatusNotifierItem : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ noName)
    Q_PROPERTY(QList<DBusImage> IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ noName)
    Q_PROPERTY(QList<DBusImage> OverlayIconPixmap READ noPixmap)
    Q_PROPERTY(QString AttentionIconName READ noName)
    Q_PROPERTY(QList<DBusImage> AttentionIconPixmap READ noPixmap)
    Q_PROPERTY(QString AttentionMovieName READ noName)
    Q_PROPERTY(DBusToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)

public:
    // Serves nothing where there is no session bus.
    StatusNotifierItem(const QString& title, QMenu* menu);

    void setPicture(const QImage& picture);
    void setHint(const QString& hint);
    // Asks the watcher to list the item, and every later watcher too, until each does.
    void announce();

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const;
    QString title() const { return title_; }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString noName() const { return {}; }
    QList<DBusImage> noPixmap() const { return {}; }
    QList<DBusImage> iconPixmap() const { return {DBusImage::fromImage(picture_)}; }
    DBusToolTip toolTip() const { return {{}, {}, hint_, {}}; }
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const;

public slots:
    Q_SCRIPTABLE void Activate(int x, int y);
    Q_SCRIPTABLE void ContextMenu(int x, int y);
    Q_SCRIPTABLE void SecondaryActivate(int x, int y);
    Q_SCRIPTABLE void Scroll(int delta, const QString& orientation);

signals:
    // A click on the icon, as the host passed it on.
    void activated();
    // The host asks the program to show the menu; it opens at the pointer, as hosts' coordinates
    // mean nothing on Wayland.
    void contextMenuRequested();

    Q_SCRIPTABLE void NewIcon();
    Q_SCRIPTABLE void NewToolTip();

private slots:
    void onItemUnregistered(const QString& item);

private:
    void registerWithWatcher();
    void checkListed();
    bool lists(const QStringList& items) const;

    QString title_;
    QString serviceName_;
    QImage picture_;
    QString hint_;
    DBusMenu dbusMenu_;
    QDBusServiceWatcher watcher_;
    QTimer retry_;
    bool announced_ = false;
    bool asking_ = false;
    // What the watcher there now did: took the registration, and lists the item.
    bool taken_ = false;
    int looksSinceTaken_ = 0;
    bool listed_ = false;
};
