#pragma once

#include <QString>

class QWidget;

// The program's message boxes: modal, one "OK" button, captioned with the application title.
class MessageBox {
public:
    // No icon: the start-up messages.
    static void plain(const QString& title, const QString& text);
    // An error icon: failures of the user's commands and of the start-up itself.
    static void error(const QString& title, const QString& text);
};
