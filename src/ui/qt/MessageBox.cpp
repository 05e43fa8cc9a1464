#include "ui/qt/MessageBox.h"

#include <QMessageBox>

namespace {
void show(QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok);
    // A reason from libvlc or the system is worth copying into a search or a report.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
}
}  // namespace

void MessageBox::plain(const QString& title, const QString& text) {
    show(QMessageBox::NoIcon, title, text);
}

void MessageBox::error(const QString& title, const QString& text) {
    show(QMessageBox::Critical, title, text);
}
