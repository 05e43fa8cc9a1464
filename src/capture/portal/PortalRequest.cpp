/*
 * Waits for the Response signal on one Request path of the portal and passes its code and results
 * to the stored answer at most once. The constructor subscribes to the signal, the destructor
 * unsubscribes, and withdraw asks the portal to close the request.
 */
#include "capture/portal/PortalRequest.h"

#include <QDBusMessage>
#include <QDBusPendingCall>

#include "capture/portal/ScreenCastPortal.h"

namespace {
const char kRequest[] = "org.freedesktop.portal.Request";
}

PortalRequest::PortalRequest(QDBusConnection bus, QString path, Answer answer)
    : bus_(std::move(bus)), path_(std::move(path)), answer_(std::move(answer)) {
    bus_.connect(ScreenCastPortal::kService, path_, kRequest, QStringLiteral("Response"), this,
                 SLOT(onResponse(uint, QVariantMap)));
}

PortalRequest::~PortalRequest() {
    bus_.disconnect(ScreenCastPortal::kService, path_, kRequest, QStringLiteral("Response"), this,
                    SLOT(onResponse(uint, QVariantMap)));
}

void PortalRequest::withdraw() {
    bus_.asyncCall(QDBusMessage::createMethodCall(ScreenCastPortal::kService, path_, kRequest,
                                                  QStringLiteral("Close")));
}

void PortalRequest::onResponse(uint code, const QVariantMap& results) {
    // One answer only: a second signal on the same path is none of ours.
    if (auto answer = std::exchange(answer_, nullptr)) answer(code, results);
}
