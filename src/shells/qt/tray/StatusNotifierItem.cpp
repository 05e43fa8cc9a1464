#include "shells/qt/tray/StatusNotifierItem.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QRegularExpression>

namespace {
const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kMenuPath = QStringLiteral("/MenuBar");
// A watcher that has just come up may not answer yet, and a host that comes up with it loses an
// item listed before its panel is ready: the first try waits this long, as does each retry.
constexpr int kRetryMilliseconds = 1000;
constexpr int kAnswerMilliseconds = 1000;
// GNOME's watcher answers a registration only once it has read the item, which takes seconds on
// a busy machine; asked again meanwhile, it drops the item.
constexpr int kRegistrationAnswerMilliseconds = 15000;
// A watcher that took the item may list it only some time later (GNOME's, once it has read the
// item), and GNOME's drops an item registered again meanwhile: it is asked again only after this
// many looks at the list.
constexpr int kLooksBeforeRegisteringAgain = 5;
}  // namespace

StatusNotifierItem::StatusNotifierItem(const QString& title, QMenu* menu)
    : title_(title),
      serviceName_(QStringLiteral("org.kde.StatusNotifierItem-%1-1")
                       .arg(QCoreApplication::applicationPid())),
      dbusMenu_(menu),
      watcher_(kWatcherService, QDBusConnection::sessionBus(),
               QDBusServiceWatcher::WatchForOwnerChange) {
    registerDBusTrayTypes();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    bus.registerObject(kItemPath, this, QDBusConnection::ExportScriptableContents);
    bus.registerObject(kMenuPath, &dbusMenu_, QDBusConnection::ExportScriptableContents);
    bus.registerService(serviceName_);

    // A host may drop an item it could not read (GNOME's, on a busy machine, once it has listed
    // it): the item registers again.
    bus.connect(kWatcherService, kWatcherPath, kWatcherService,
                QStringLiteral("StatusNotifierItemUnregistered"), this,
                SLOT(onItemUnregistered(QString)));
    retry_.setInterval(kRetryMilliseconds);
    connect(&retry_, &QTimer::timeout, this, &StatusNotifierItem::registerWithWatcher);
    connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                taken_ = false;
                listed_ = false;
                if (!announced_) return;
                if (newOwner.isEmpty()) {
                    retry_.stop();
                } else {
                    retry_.start();
                }
            });
}

QString StatusNotifierItem::id() const { return QCoreApplication::applicationName(); }

QDBusObjectPath StatusNotifierItem::menu() const { return QDBusObjectPath(kMenuPath); }

void StatusNotifierItem::setPicture(const QImage& picture) {
    picture_ = picture;
    emit NewIcon();
}

void StatusNotifierItem::setHint(const QString& hint) {
    hint_ = hint;
    emit NewToolTip();
}

void StatusNotifierItem::announce() {
    if (!QDBusConnection::sessionBus().isConnected()) return;
    announced_ = true;
    if (listed_) return;
    retry_.start();
    registerWithWatcher();
}

void StatusNotifierItem::onItemUnregistered(const QString& item) {
    if (!lists({item})) return;
    taken_ = false;
    listed_ = false;
    if (announced_) retry_.start();
}

void StatusNotifierItem::Activate(int, int) { emit activated(); }

void StatusNotifierItem::ContextMenu(int, int) { emit contextMenuRequested(); }

// The middle button and the wheel do nothing.
void StatusNotifierItem::SecondaryActivate(int, int) {}
void StatusNotifierItem::Scroll(int, const QString&) {}

void StatusNotifierItem::registerWithWatcher() {
    if (asking_) return;
    asking_ = true;
    if (taken_ && looksSinceTaken_ < kLooksBeforeRegisteringAgain) {
        ++looksSinceTaken_;
        return checkListed();
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kWatcherService, kWatcherPath, kWatcherService,
                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << serviceName_;
    call.setAutoStartService(false);
    auto* answer = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(call, kRegistrationAnswerMilliseconds), this);
    // Whatever the answer, the watcher's list tells: some refuse an item they already hold.
    connect(answer, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                taken_ = !call->isError();
                looksSinceTaken_ = 0;
                checkListed();
            });
}

void StatusNotifierItem::checkListed() {
    QDBusMessage question = QDBusMessage::createMethodCall(
        kWatcherService, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    question << kWatcherService << QStringLiteral("RegisteredStatusNotifierItems");
    question.setAutoStartService(false);
    auto* answer = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(question, kAnswerMilliseconds), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                asking_ = false;
                const QDBusPendingReply<QDBusVariant> reply = *call;
                listed_ = reply.isValid() && lists(reply.value().variant().toStringList());
                if (listed_) retry_.stop();
            });
}

// Watchers list an item as "NAME", "NAME/PATH" or "NAME@PATH", by the name it gave or by its
// connection's own.
bool StatusNotifierItem::lists(const QStringList& items) const {
    const QString uniqueName = QDBusConnection::sessionBus().baseService();
    for (const QString& item : items) {
        const QString name = item.section(QRegularExpression(QStringLiteral("[/@]")), 0, 0);
        if (name == serviceName_ || name == uniqueName) return true;
    }
    return false;
}
