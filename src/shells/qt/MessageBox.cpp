/*
 * Builds each message box the same way: text bounded by BoxText::fitted, selectable by mouse and
 * keyboard, one OK button. plain and error block in exec until the box is closed; open shows a
 * modeless box, returns it at once, and the box deletes itself on close.
 */
#include "shells/qt/MessageBox.h"

#include "messages/BoxText.h"

namespace {
QString fitted(const QString& text) {
    // Goes through a UTF-8 std::string, the type BoxText works on.
    return QString::fromStdString(BoxText::fitted(text.toStdString()));
}

void prepare(QMessageBox& box) {
    // A reason from libvlc or the system is worth copying into a search or a report.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void runModal(QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, fitted(text), QMessageBox::Ok);
    prepare(box);
    box.exec();
}
}  // namespace

void MessageBox::plain(const QString& title, const QString& text) {
    runModal(QMessageBox::NoIcon, title, text);
}

void MessageBox::error(const QString& title, const QString& text) {
    runModal(QMessageBox::Critical, title, text);
}

QMessageBox* MessageBox::open(QMessageBox::Icon icon, const QString& title, const QString& text) {
    auto* box = new QMessageBox(icon, title, fitted(text), QMessageBox::Ok);
    prepare(*box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
    return box;
}
