/*
 * Drives the desktop's ScreenCast portal over the session bus as a chain of asynchronous steps:
 * readProperties, createSession, selectSources, start and openPipeWireRemote, each reply handler
 * starting the next. Steps that answer through a Request object go through ask, which sets up a
 * PortalRequest on the predicted path; other calls go through call. Every handler captures
 * generation_ when it sends and drops replies once open or close has bumped it. The chain ends by
 * telling one of answers_'s callbacks, and onClosed may still report a closed session after
 * started.
 */
#include "capture/portal/ScreenCastPortal.h"

#include <fcntl.h>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>

#include "capture/portal/PortalRequest.h"

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Values of the portal's ScreenCast interface.
constexpr uint kMonitor = 1;
constexpr uint kCursorHidden = 1;
constexpr uint kCursorEmbedded = 2;
constexpr uint kPersistUntilRevoked = 2;
// The first version that keeps a choice across sessions.
constexpr uint kPersistingVersion = 4;
// Response codes of a Request; any other code counts as a failure.
constexpr uint kGranted = 0;
constexpr uint kRefusedByUser = 1;

// A copy runs: the answer may end the question, and with it the answers held.
template <typename Callback, typename... Arguments>
void tell(const Callback& callback, Arguments... arguments) {
    // The copy keeps the callback alive even when it calls close and so clears answers_.
    if (Callback copy = callback) copy(arguments...);
}

// Accepts the handle typed either as an object path or as a plain string.
QString pathOf(const QVariant& value) {
    return value.userType() == qMetaTypeId<QDBusObjectPath>()
               ? value.value<QDBusObjectPath>().path()
               : value.toString();
}

// The first stream of Start's results, a(ua{sv}); 0 when there is none.
quint32 firstNode(const QVariant& streams) {
    // Anything that is not a D-Bus argument gives 0, which start() reports as no monitor shared.
    if (streams.userType() != qMetaTypeId<QDBusArgument>()) return 0;
    const auto list = streams.value<QDBusArgument>();
    quint32 node = 0;
    list.beginArray();
    // Stops at the first nonzero node; each entry's properties are read only to move past them.
    while (!list.atEnd() && node == 0) {
        QVariantMap properties;
        list.beginStructure();
        list >> node >> properties;
        list.endStructure();
    }
    return node;
}

}  // namespace

bool ScreenCastPortal::offered() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus there is no portal; otherwise the service counts when it is running
    // now or can be started on demand.
    if (!bus.isConnected()) return false;
    const QDBusConnectionInterface* daemon = bus.interface();
    return daemon->isServiceRegistered(kService) ||
           daemon->activatableServiceNames().value().contains(kService);
}

void ScreenCastPortal::open(bool cursorShown, const QString& restoreToken, Answers answers) {
    // Closing first drops every reply still due to an earlier open.
    close();
    answers_ = std::move(answers);
    cursorShown_ = cursorShown;
    restoreToken_ = restoreToken;
    readProperties();
}

void ScreenCastPortal::close() {
    // Bumped first, so replies already queued for the old question find another generation and are
    // ignored.
    ++generation_;
    if (request_) request_->withdraw();
    dropRequest();
    if (!session_.isEmpty()) {
        bus_.disconnect(kService, session_, kSession, QStringLiteral("Closed"), this,
                        SLOT(onClosed(QVariantMap)));
        // Fire and forget: no reply is awaited.
        bus_.asyncCall(
            QDBusMessage::createMethodCall(kService, session_, kSession, QStringLiteral("Close")));
        session_.clear();
    }
    answers_ = {};
}

// The portals of a desktop without a screen-sharing backend answer that they have no such
// interface; portals that cannot even start are as good as none.
void ScreenCastPortal::readProperties() {
    call(
        kProperties, QStringLiteral("GetAll"), {kScreenCast},
        [this](const QDBusMessage& reply) {
            const auto properties = qdbus_cast<QVariantMap>(reply.arguments().value(0));
            // A missing version property also reads as 0 and counts as unavailable.
            version_ = properties.value(QStringLiteral("version")).toUInt();
            cursorModes_ = properties.value(QStringLiteral("AvailableCursorModes")).toUInt();
            if (version_ == 0) return tell(answers_.unavailable);
            createSession();
        },
        [this](const QDBusMessage& error) {
            static const QStringList kNoScreenSharing{
                QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
                QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
                QStringLiteral("org.freedesktop.DBus.Error.Spawn.ChildExited"),
                QStringLiteral("org.freedesktop.DBus.Error.Spawn.Failed")};
            // These errors mean the interface or the portal itself is missing; any other error is
            // a failure with D-Bus's words.
            if (kNoScreenSharing.contains(error.errorName())) return tell(answers_.unavailable);
            tell(answers_.failed, error.errorMessage());
        });
}

void ScreenCastPortal::createSession() {
    ask(QStringLiteral("CreateSession"), {},
        {{QStringLiteral("session_handle_token"), QStringLiteral("bfdeskcast%1").arg(serial_)}},
        [this](const QVariantMap& results) {
            session_ = pathOf(results.value(QStringLiteral("session_handle")));
            // Subscribes to the session's Closed signal, so the desktop ending the sharing reaches
            // onClosed.
            bus_.connect(kService, session_, kSession, QStringLiteral("Closed"), this,
                         SLOT(onClosed(QVariantMap)));
            selectSources();
        });
}

void ScreenCastPortal::selectSources() {
    QVariantMap options{{QStringLiteral("types"), kMonitor}, {QStringLiteral("multiple"), false}};
    const uint cursor = cursorShown_ ? kCursorEmbedded : kCursorHidden;
    // AvailableCursorModes is a bitmask: with modes 3 either choice is sent, while with modes 1 an
    // embedded cursor is left out and the portal's default applies.
    if (cursorModes_ & cursor) options.insert(QStringLiteral("cursor_mode"), cursor);
    // Persistence and the restore token are sent only to versions that keep a choice.
    if (version_ >= kPersistingVersion) {
        options.insert(QStringLiteral("persist_mode"), kPersistUntilRevoked);
        if (!restoreToken_.isEmpty())
            options.insert(QStringLiteral("restore_token"), restoreToken_);
    }
    ask(QStringLiteral("SelectSources"), {QVariant::fromValue(QDBusObjectPath(session_))}, options,
        [this](const QVariantMap&) { start(); });
}

void ScreenCastPortal::start() {
    // No parent window: the icon has none, and the desktop centres its question.
    ask(QStringLiteral("Start"), {QVariant::fromValue(QDBusObjectPath(session_)), QString()}, {},
        [this](const QVariantMap& results) {
            node_ = firstNode(results.value(QStringLiteral("streams")));
            // May be empty; it is passed on unchanged.
            newRestoreToken_ = results.value(QStringLiteral("restore_token")).toString();
            if (node_ == 0) {
                tell(answers_.failed, QStringLiteral("the desktop shared no monitor"));
                return;
            }
            openPipeWireRemote();
        });
}

void ScreenCastPortal::openPipeWireRemote() {
    call(kScreenCast, QStringLiteral("OpenPipeWireRemote"),
         {QVariant::fromValue(QDBusObjectPath(session_)), QVariantMap()},
         [this](const QDBusMessage& reply) {
             const auto remote = qdbus_cast<QDBusUnixFileDescriptor>(reply.arguments().value(0));
             // The message's own descriptor closes with it.
             const int descriptor =
                 remote.isValid() ? fcntl(remote.fileDescriptor(), F_DUPFD_CLOEXEC, 0) : -1;
             if (descriptor < 0) {
                 tell(answers_.failed, QStringLiteral("the desktop gave no PipeWire connection"));
                 return;
             }
             // From here the receiver owns the descriptor.
             tell(answers_.started, descriptor, node_, newRestoreToken_);
         });
}

// A method of the portal that answers through a Request object: the answer is awaited on the
// Request's path, which the portal derives from our name on the bus and the token we pass.
void ScreenCastPortal::ask(const QString& method, QList<QVariant> arguments, QVariantMap options,
                           Step next) {
    const QString token = QStringLiteral("bfdeskcast%1").arg(++serial_);
    options.insert(QStringLiteral("handle_token"), token);
    // The unique name with its leading colon dropped and dots replaced: ":1.42" becomes "1_42",
    // giving the path /org/freedesktop/portal/desktop/request/1_42/bfdeskcast1.
    const QString sender = bus_.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    const auto generation = generation_;
    // At most one request is pending; an earlier one is released first.
    dropRequest();
    request_ = new PortalRequest(
        bus_, kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token,
        [this, generation, next](uint code, const QVariantMap& results) {
            if (generation != generation_) return;
            // Released before the next step, which makes its own request.
            dropRequest();
            if (code == kGranted) {
                next(results);
            } else if (code == kRefusedByUser) {
                tell(answers_.refused);
            } else {
                tell(answers_.failed, QString());
            }
        });
    arguments << options;
    // The direct reply (the request's path) is not needed, since the answer comes through the
    // Request; an error still ends the question through call.
    call(kScreenCast, method, arguments, [](const QDBusMessage&) {});
}

// An asynchronous call of the portal; an error ends the whole question with D-Bus's words, unless
// `onError` takes it.
void ScreenCastPortal::call(const QString& interface, const QString& method,
                            const QList<QVariant>& arguments,
                            std::function<void(const QDBusMessage& reply)> next,
                            std::function<void(const QDBusMessage& error)> onError) {
    auto message = QDBusMessage::createMethodCall(kService, kPath, interface, method);
    message.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    const auto generation = generation_;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, generation, next, onError](QDBusPendingCallWatcher*) {
                // The watcher is still emitting, so it is deleted later.
                watcher->deleteLater();
                if (generation != generation_) return;
                const QDBusMessage reply = watcher->reply();
                if (reply.type() == QDBusMessage::ErrorMessage) {
                    // After a failed call no Response is awaited, so its pending request is
                    // released.
                    dropRequest();
                    if (onError) return onError(reply);
                    tell(answers_.failed, reply.errorMessage());
                    return;
                }
                next(reply);
            });
}

// Deleted later: the request may be the one whose answer is being handled.
void ScreenCastPortal::dropRequest() {
    // request_ is a QPointer, so a request already destroyed reads as null here.
    if (request_) request_->deleteLater();
    request_ = nullptr;
}

// May come after started, when the desktop ends the sharing.
void ScreenCastPortal::onClosed(const QVariantMap&) { tell(answers_.closed); }
