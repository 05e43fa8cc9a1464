#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

// The answer to one call of the desktop portal, which comes later as the Response signal of a
// Request object whose path the caller knows in advance. Made before the call, so that an answer
// that comes at once is not lost.
class PortalRequest : public QObject {
    Q_OBJECT
public:
    // 0 granted (with the results), 1 refused by the user, 2 failed.
    using Answer = std::function<void(uint code, const QVariantMap& results)>;

    PortalRequest(QDBusConnection bus, QString path, Answer answer);
    ~PortalRequest() override;

    // Withdraws the question, closing a dialog that may still ask the user.
    void withdraw();

private slots:
    void onResponse(uint code, const QVariantMap& results);

private:
    QDBusConnection bus_;
    QString path_;
    Answer answer_;
};
