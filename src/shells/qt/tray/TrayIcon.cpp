#include "shells/qt/tray/TrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QSystemTrayIcon>

#include "messages/Messages.h"

TrayIcon::TrayIcon(const QString& applicationTitle)
    : ImageList1{QIcon(":/pictures/tray0.png"), QIcon(":/pictures/tray1.png"),
                 QIcon(":/pictures/tray2.png")},
      // Hosts that draw the menu themselves may open it on a single left click and activate
      // only on a double click (GNOME's AppIndicator): a single click must still start and
      // stop, so their menu offers the toggle first.
      toggleItem_(statusNotifierMenu_.addAction(QString())),
      statusNotifierItem_(applicationTitle, &statusNotifierMenu_),
      hint_(QString::fromUtf8(Messages::kTrayHintInitial)) {
    statusNotifierMenu_.addSeparator();
    connect(toggleItem_, &QAction::triggered, this, &TrayIcon::clicked);
    connect(&statusNotifierItem_, &StatusNotifierItem::activated, this, &TrayIcon::onActivated);
    connect(&statusNotifierItem_, &StatusNotifierItem::contextMenuRequested, this,
            [this] { statusNotifierMenu_.popup(QCursor::pos()); });
    setPicture(picture_);
    setHint(hint_);
    QApplication::instance()->installEventFilter(this);
}

TrayIcon::~TrayIcon() { delete xembedIcon_; }

void TrayIcon::setMenu(QMenu* menu) {
    menu_ = menu;
    statusNotifierMenu_.addActions(menu->actions());
}

void TrayIcon::setPicture(TrayPicture picture) {
    picture_ = picture;
    // The menu's toggle says what a click would do, as the hint does.
    toggleItem_->setText(QString::fromUtf8(
        picture == TrayPicture::Pause ? Messages::kTrayHintStarted : Messages::kTrayHintStopped));
    const QIcon& icon = ImageList1.at(static_cast<std::size_t>(picture));
    statusNotifierItem_.setPicture(icon.pixmap(16, 16).toImage());
    if (xembedIcon_) xembedIcon_->setIcon(icon);
}

void TrayIcon::setHint(const QString& hint) {
    hint_ = hint;
    statusNotifierItem_.setHint(hint);
    if (xembedIcon_) xembedIcon_->setToolTip(hint);
}

// A D-Bus host is preferred where both kinds are there, as Qt itself would: its menu carries the
// toggle. Without any, an XEmbed icon stays, and docks again by itself when a tray comes back.
void TrayIcon::serve(TrayHostWatch::Hosts hosts) {
    if (hosts.statusNotifier) {
        statusNotifierItem_.announce();
        if (xembedIcon_) xembedIcon_->hide();
    } else if (hosts.xembed) {
        showInXEmbedTray();
    }
}

void TrayIcon::showInXEmbedTray() {
    if (!xembedIcon_) xembedIcon_ = new QSystemTrayIcon;
    xembedIcon_->setIcon(ImageList1.at(static_cast<std::size_t>(picture_)));
    xembedIcon_->setToolTip(hint_);
    xembedIcon_->show();
}

// Hosts report a double click as two or three activations; like the XEmbed tray, where the second
// press of a double click is no click, they count as one.
void TrayIcon::onActivated() {
    const bool partOfDoubleClick = sinceActivation_.isValid() &&
                                   sinceActivation_.elapsed() < QApplication::doubleClickInterval();
    sinceActivation_.start();
    if (!partOfDoubleClick) emit clicked();
}

// The XEmbed tray window is Qt's own widget (known here by its class name only), which acts on
// presses: the menu would open, and the toggle run, while the button is still down. A click
// happens on the release, so its presses are taken here and acted on when the button comes up.
// A second left press within the double-click time is no click, so a double click toggles once;
// a right one is a right click of its own, or the menu (and with it Exit) would not open.
bool TrayIcon::onXEmbedMouse(QEvent* event) {
    const auto button = static_cast<QMouseEvent*>(event)->button();
    if (button == Qt::LeftButton && event->type() == QEvent::MouseButtonPress) {
        pendingButton_ = Qt::LeftButton;
        pendingAction_ = [this] { emit clicked(); };
    } else if (button == Qt::RightButton) {
        pendingButton_ = Qt::RightButton;
        pendingAction_ = [this] { menu_->popup(QCursor::pos()); };
    } else if (button != Qt::LeftButton) {
        return false;
    }
    return true;
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
        watched->inherits("QSystemTrayIconSys")) {
        return onXEmbedMouse(event);
    }
    if (type == QEvent::MouseButtonRelease && pendingAction_ &&
        static_cast<QMouseEvent*>(event)->button() == pendingButton_) {
        std::exchange(pendingAction_, nullptr)();
    }
    return QObject::eventFilter(watched, event);
}
