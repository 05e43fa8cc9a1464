#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QMessageBox;

// A few seconds after the start, says once when the desktop has no notification area for the
// icon. The box does not block: the program goes on waiting, and an icon that docks later takes
// clicks while the box is still open.
class MissingTrayNotice : public QObject {
    Q_OBJECT
public:
    MissingTrayNotice(const QString& applicationTitle, const QString& text);
    ~MissingTrayNotice() override;

private:
    void showIfNoTray();

    QString applicationTitle_;
    QString text_;
    std::unique_ptr<QMessageBox> box_;
};
