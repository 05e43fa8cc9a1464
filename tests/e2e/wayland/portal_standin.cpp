// A ScreenCast portal backend that never shares the screen, for the tests of a desktop that says
// no. xdg-desktop-portal finds it through a .portal file in $XDG_DESKTOP_PORTAL_DIR and stays the
// frontend the program talks to, so the program sees the portal's own Request/Response traffic.
//
//   portal_standin SELECT_ANSWER START_ANSWER [held]
//
// Each answer is the response code given to that call (0 goes on to the next step, 1 is the
// user's refusal, 2 any other end) or "error" for a D-Bus error instead of an answer. With
// "held", Start is answered only once the stand-in gets SIGUSR1, as by a user who takes their
// time over the desktop's question. CreateSession always succeeds.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QTimer>
#include <QVariantMap>
#include <csignal>
#include <cstdio>
#include <cstring>

// The backend's side of a session, which the frontend closes when its client does.
class Session : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.impl.portal.Session")

public:
    explicit Session(QString path) : path_(std::move(path)) {}

public slots:
    void Close() {
        QDBusConnection::sessionBus().unregisterObject(path_);
        deleteLater();
    }

private:
    QString path_;
};

volatile std::sig_atomic_t released = 0;

extern "C" void release(int) { released = 1; }

class ScreenCastStandIn : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.impl.portal.ScreenCast")
    // Monitors and windows; the cursor hidden, embedded or as metadata.
    Q_PROPERTY(uint AvailableSourceTypes READ availableSourceTypes)
    Q_PROPERTY(uint AvailableCursorModes READ availableCursorModes)
    Q_PROPERTY(uint version READ version)

public:
    ScreenCastStandIn(QString selectAnswer, QString startAnswer, bool startHeld)
        : selectAnswer_(std::move(selectAnswer)),
          startAnswer_(std::move(startAnswer)),
          startHeld_(startHeld) {}

    uint availableSourceTypes() const { return 3; }
    uint availableCursorModes() const { return 7; }
    uint version() const { return 4; }

public slots:
    uint CreateSession(const QDBusObjectPath&, const QDBusObjectPath& session, const QString&,
                       const QVariantMap&, QVariantMap& results) {
        log("CreateSession", "0");
        results.clear();
        QDBusConnection::sessionBus().registerObject(session.path(), new Session(session.path()),
                                                     QDBusConnection::ExportAllSlots);
        return 0;
    }

    uint SelectSources(const QDBusObjectPath&, const QDBusObjectPath&, const QString&,
                       const QVariantMap&, QVariantMap& results) {
        return answer("SelectSources", selectAnswer_, false, results);
    }

    uint Start(const QDBusObjectPath&, const QDBusObjectPath&, const QString&, const QString&,
               const QVariantMap&, QVariantMap& results) {
        return answer("Start", startAnswer_, startHeld_, results);
    }

private:
    uint answer(const char* call, const QString& given, bool held, QVariantMap& results) {
        log(call, given);
        results.clear();
        if (given != "error" && !held) return given.toUInt();
        setDelayedReply(true);
        const QDBusMessage reply =
            given == "error"
                ? message().createErrorReply(QDBusError::AccessDenied, "the stand-in refuses")
                : message().createReply({given.toUInt(), QVariantMap()});
        if (!held) {
            QDBusConnection::sessionBus().send(reply);
            return 0;
        }
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [poll, reply] {
            if (!released) return;
            QDBusConnection::sessionBus().send(reply);
            poll->deleteLater();
        });
        poll->start(50);
        return 0;
    }

    static void log(const char* call, const QString& answer) {
        std::printf("%s -> %s\n", call, qPrintable(answer));
        std::fflush(stdout);
    }

    QString selectAnswer_;
    QString startAnswer_;
    bool startHeld_;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool held = argc == 4 && std::strcmp(argv[3], "held") == 0;
    if (argc != 3 && !held) {
        std::fprintf(stderr, "usage: %s SELECT_ANSWER START_ANSWER [held]\n", argv[0]);
        return 2;
    }
    std::signal(SIGUSR1, release);
    ScreenCastStandIn standIn(argv[1], argv[2], held);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(
            "/org/freedesktop/portal/desktop", &standIn,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) ||
        !bus.registerService("org.freedesktop.impl.portal.desktop.standin")) {
        std::fprintf(stderr, "cannot serve on the session bus: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    return app.exec();
}

#include "portal_standin.moc"
