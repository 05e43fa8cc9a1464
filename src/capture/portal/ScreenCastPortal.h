#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>

class QDBusMessage;
class PortalRequest;

// The desktop's ScreenCast portal, asked for one monitor to share: a session, the choice of the
// monitor (where the desktop asks the user, for as long as the user likes), the start, and the
// PipeWire connection that carries the frames. Every step waits for its answer on the event loop,
// never blocking it. Everything here is for the UI thread.
class ScreenCastPortal : public QObject {
    Q_OBJECT
public:
    static inline const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");

    // Exactly one of the first four follows open(), unless close() comes first; `closed` may
    // follow `started`.
    struct Answers {
        // The desktop's portals have no screen sharing (no backend of this desktop offers it).
        std::function<void()> unavailable;
        // `pipeWireRemote` is a descriptor that the receiver owns.
        std::function<void(int pipeWireRemote, quint32 node, QString restoreToken)> started;
        std::function<void()> refused;
        // The portal's words, or D-Bus's; empty when it gave none.
        std::function<void(QString words)> failed;
        // The desktop has ended the sharing (the user stopped it there, or the monitor went).
        std::function<void()> closed;
    };

    // Whether the session bus offers the desktop's portals, running or started on demand.
    static bool offered();

    // `restoreToken`: the token of an earlier start, to share the same monitor without asking.
    void open(bool cursorShown, const QString& restoreToken, Answers answers);
    // Ends the session, or the question under way.
    void close();

private slots:
    void onClosed(const QVariantMap& details);

private:
    using Step = std::function<void(const QVariantMap& results)>;

    void readProperties();
    void createSession();
    void selectSources();
    void start();
    void openPipeWireRemote();
    void ask(const QString& method, QList<QVariant> arguments, QVariantMap options, Step next);
    void call(const QString& interface, const QString& method, const QList<QVariant>& arguments,
              std::function<void(const QDBusMessage& reply)> next,
              std::function<void(const QDBusMessage& error)> onError = nullptr);
    void dropRequest();

    QDBusConnection bus_ = QDBusConnection::sessionBus();
    Answers answers_;
    // Bumped by every open and close: an answer to an older question is ignored.
    quint64 generation_ = 0;
    int serial_ = 0;
    bool cursorShown_ = false;
    QString restoreToken_;
    uint version_ = 0;
    uint cursorModes_ = 0;
    QString session_;
    QString newRestoreToken_;
    quint32 node_ = 0;
    QPointer<PortalRequest> request_;
};
