#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class QMessageBox;

// Says once when no notification area for the icon has appeared a few seconds after the start.
// The box does not block: the program goes on waiting, and an icon that docks later takes clicks
// while the box is still open. It looks only during those first seconds.
class MissingTrayNotice : public QObject {
    Q_OBJECT
public:
    MissingTrayNotice(const QString& applicationTitle, const QString& text);
    ~MissingTrayNotice() override;

private:
    void look();

    QString applicationTitle_;
    QString text_;
    QTimer look_;
    QElapsedTimer since_;
    std::unique_ptr<QMessageBox> box_;
};
