/*
 * Shows the notice in a box that does not block; box_ owns it, so it stays open until the notice
 * is destroyed.
 */
#include "ui/qt/MissingTrayNotice.h"

#include <QMessageBox>

MissingTrayNotice::MissingTrayNotice(const QString& applicationTitle, const QString& text)
    : applicationTitle_(applicationTitle), text_(text) {}

MissingTrayNotice::~MissingTrayNotice() = default;

void MissingTrayNotice::show() {
    // Assigning box_ deletes any box an earlier show left open.
    box_ = std::make_unique<QMessageBox>(QMessageBox::NoIcon, applicationTitle_, text_,
                                         QMessageBox::Ok);
    box_->setModal(false);
    box_->show();
}
