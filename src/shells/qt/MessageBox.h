#pragma once

#include <QMessageBox>
#include <QString>

// The program's message boxes: one "OK" button, captioned with the application title, with a
// text that can be selected and copied, and that is bounded to fit the screen.
namespace MessageBox {

// Modal, for the start-up, whose boxes come before anything else: no icon for the refusals.
void plain(const QString& title, const QString& text);
// Modal, with an error icon: a start-up that failed.
void error(const QString& title, const QString& text);
// Shows a box and returns at once; the box deletes itself when it is closed.
QMessageBox* open(QMessageBox::Icon icon, const QString& title, const QString& text);

}  // namespace MessageBox
