#include "shells/qt/tray/TrayHostWatch.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include "shells/qt/tray/XEmbedTray.h"

namespace {
// Long enough for a panel that starts with the session to come up.
constexpr int kGraceMilliseconds = 5000;
constexpr int kLookDuringGraceMilliseconds = 250;
// A desktop may get a tray at any time (an extension enabled, a panel added or restarted).
constexpr int kLookAfterGraceMilliseconds = 1000;
constexpr int kAnswerMilliseconds = 1000;
// A host registers before its panel is ready to show items, and some (gtk-sni-tray) lose an item
// that comes in between: one that has just come up gets this long first.
constexpr int kNewHostMilliseconds = 1000;

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

bool isLate(QDBusError::ErrorType error) {
    return error == QDBusError::NoReply || error == QDBusError::Timeout ||
           error == QDBusError::TimedOut;
}
}  // namespace

TrayHostWatch::TrayHostWatch() { connect(&look_, &QTimer::timeout, this, &TrayHostWatch::look); }

void TrayHostWatch::start() {
    since_.start();
    look_.start(kLookDuringGraceMilliseconds);
    look();
}

void TrayHostWatch::look() {
    if (!reportedMissing_ && since_.elapsed() >= kGraceMilliseconds) {
        reportedMissing_ = true;
        look_.setInterval(kLookAfterGraceMilliseconds);
        if (!sawHost_) emit missing();
    }
    if (asking_) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return settle(false);

    // Only a registered host counts, as a watcher alone shows nothing.
    QDBusMessage question = QDBusMessage::createMethodCall(
        kWatcherService, QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    question << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    question.setAutoStartService(false);
    asking_ = true;
    auto* answer = new QDBusPendingCallWatcher(bus.asyncCall(question, kAnswerMilliseconds), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                asking_ = false;
                const QDBusPendingReply<QDBusVariant> reply = *call;
                // A watcher that is there but slow to answer (a desktop shell still starting)
                // is asked again: taken for none, the icon would go to an XEmbed tray that the
                // same shell offers, without the menu's toggle where the shell opens the menu on
                // a click.
                if (reply.isError() && isLate(reply.error().type())) return;
                settle(reply.isValid() && reply.value().variant().toBool());
            });
}

void TrayHostWatch::settle(bool statusNotifierHost) {
    if (!statusNotifierHost) {
        newHostSince_.invalidate();
    } else if (reported_ && !hosts_.statusNotifier) {
        if (!newHostSince_.isValid()) newHostSince_.start();
        // Not yet, and nothing else either: an icon made meanwhile for an XEmbed tray would see
        // the D-Bus host and be served by Qt over D-Bus as a second item.
        if (newHostSince_.elapsed() < kNewHostMilliseconds) return;
    }
    const XEmbedTray::State tray = XEmbedTray::find();
    if (!statusNotifierHost && tray == XEmbedTray::State::Unreachable) {
        look_.stop();
        return emit unreachable();
    }
    const Hosts now{statusNotifierHost, tray == XEmbedTray::State::Reachable};
    if (reported_ && now == hosts_) return;
    reported_ = true;
    sawHost_ = sawHost_ || now.statusNotifier || now.xembed;
    hosts_ = now;
    emit changed(hosts_);
}
