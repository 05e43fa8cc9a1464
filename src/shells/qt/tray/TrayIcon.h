#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QString>
#include <array>
#include <functional>

#include "form/FormView.h"
#include "shells/qt/tray/StatusNotifierItem.h"
#include "shells/qt/tray/TrayHostWatch.h"

class QAction;
class QSystemTrayIcon;

// The tray icon on Qt, in whichever notification area the desktop offers now: a D-Bus host gets
// the program's own StatusNotifierItem, an XEmbed tray gets Qt's icon, and the icon moves when
// one kind gives way to the other. Both show the same picture, hint and menu.
//
// Qt settles once per process, at its first tray icon, on D-Bus or XEmbed: its icon is made only
// while no D-Bus host is registered, so it settles on XEmbed, and D-Bus is served here.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(const QString& applicationTitle);
    ~TrayIcon() override;

    // The icon's menu, made by the caller; hosts that draw it themselves get the toggle above its
    // items.
    void setMenu(QMenu* menu);
    void setPicture(TrayPicture picture);
    void setHint(const QString& hint);
    // Shows the icon in the notification areas there are now.
    void serve(TrayHostWatch::Hosts hosts);

signals:
    // A click on the icon, or the toggle in its menu.
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onActivated();
    void showInXEmbedTray();
    bool onXEmbedMouse(QEvent* event);

    std::array<QIcon, 3> ImageList1;
    QMenu* menu_ = nullptr;
    QMenu statusNotifierMenu_;
    QAction* toggleItem_;
    StatusNotifierItem statusNotifierItem_;
    QSystemTrayIcon* xembedIcon_ = nullptr;
    TrayPicture picture_ = TrayPicture::Logo;
    QString hint_;
    QElapsedTimer sinceActivation_;
    Qt::MouseButton pendingButton_ = Qt::NoButton;
    std::function<void()> pendingAction_;
};
