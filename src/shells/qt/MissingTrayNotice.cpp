/*
 * Holds the notice's title and text and shows them as a modeless box; the QPointer turns null when
 * the box deletes itself, so the destructor deletes only a box still open.
 */
#include "shells/qt/MissingTrayNotice.h"

#include "shells/qt/MessageBox.h"

MissingTrayNotice::MissingTrayNotice(const QString& applicationTitle, const QString& text)
    : applicationTitle_(applicationTitle), text_(text) {}

MissingTrayNotice::~MissingTrayNotice() { delete box_; }

void MissingTrayNotice::show() {
    box_ = MessageBox::open(QMessageBox::NoIcon, applicationTitle_, text_);
}
