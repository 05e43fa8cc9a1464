#include "ui/qt/MissingTrayNotice.h"

#include <QMessageBox>
#include <QSystemTrayIcon>

namespace {
// Long enough for a panel that starts with the session to come up.
constexpr int kGraceMilliseconds = 5000;
constexpr int kLookMilliseconds = 250;
}  // namespace

MissingTrayNotice::MissingTrayNotice(const QString& applicationTitle, const QString& text)
    : applicationTitle_(applicationTitle), text_(text) {
    connect(&look_, &QTimer::timeout, this, &MissingTrayNotice::look);
    look_.start(kLookMilliseconds);
    since_.start();
    look();
}

MissingTrayNotice::~MissingTrayNotice() = default;

// A notification area seen at any moment of the grace settles it: one that goes away later
// takes the icon back when it returns, with nothing to say.
void MissingTrayNotice::look() {
    const bool seen = QSystemTrayIcon::isSystemTrayAvailable();
    if (!seen && since_.elapsed() < kGraceMilliseconds) return;
    look_.stop();
    if (seen) return;
    box_ = std::make_unique<QMessageBox>(QMessageBox::NoIcon, applicationTitle_, text_,
                                         QMessageBox::Ok);
    box_->setModal(false);
    box_->show();
}
