#include "ui/qt/MissingTrayNotice.h"

#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {
// Long enough for a panel that starts with the session to come up.
constexpr int kGraceMilliseconds = 5000;
}  // namespace

MissingTrayNotice::MissingTrayNotice(const QString& applicationTitle, const QString& text)
    : applicationTitle_(applicationTitle), text_(text) {
    QTimer::singleShot(kGraceMilliseconds, this, &MissingTrayNotice::showIfNoTray);
}

MissingTrayNotice::~MissingTrayNotice() = default;

void MissingTrayNotice::showIfNoTray() {
    if (QSystemTrayIcon::isSystemTrayAvailable()) return;
    box_ = std::make_unique<QMessageBox>(QMessageBox::NoIcon, applicationTitle_, text_,
                                         QMessageBox::Ok);
    box_->setModal(false);
    box_->show();
}
