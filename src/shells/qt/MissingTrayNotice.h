#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QMessageBox;

// Says that the desktop has no notification area for the icon. The box does not block: the
// program goes on waiting, and an icon that docks later takes clicks while the box is still open.
class MissingTrayNotice : public QObject {
    Q_OBJECT
public:
    MissingTrayNotice(const QString& applicationTitle, const QString& text);
    ~MissingTrayNotice() override;

    void show();

private:
    QString applicationTitle_;
    QString text_;
    QPointer<QMessageBox> box_;
};
