#pragma once

#include <QIcon>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <array>

#include "capture/ScreenCapture.h"
#include "capture/portal/PortalCapture.h"
#include "form/DeskcastForm.h"
#include "form/FormView.h"
#include "shells/qt/QtEventLoop.h"
#include "shells/qt/tray/TrayHostWatch.h"
#include "shells/qt/tray/TrayIcon.h"

class QAction;
class QMenu;
class QPlainTextEdit;

// The configuration window on Qt. It is created hidden and carries the tray icon, its menu and
// the hidden window for libvlc's video; the behaviour behind them is DeskcastForm's.
class TForm1 : public QMainWindow, private FormView {
    Q_OBJECT
public:
    TForm1(TPasLibVlc& library, const QString& applicationTitle,
           const OptionFileLocation& optionFile);
    ~TForm1() override;

    void CongigClick();
    void Close1Click();
    // Puts the icon into the notification areas there are now; until the first, there is none.
    void showTrayIcon(TrayHostWatch::Hosts hosts);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormSysCommandMinimize();

    bool onEditorKey(QEvent* event);

    std::u16string editorText() const override;
    bool setEditorText(const std::u16string& text) override;
    void setTrayPicture(TrayPicture picture) override;
    void setTrayHint(const std::string& hint) override;
    void showBox(BoxKind kind, const std::string& message) override;
    std::uintptr_t videoWindow() override;

    QString applicationTitle_;
    QPlainTextEdit* Memo1;
    QWidget* playerWindow_;
    QMenu* PopupMenu1;
    QAction* Congig;
    QAction* Close1;
    QAction* Save2;
    // The open box of each kind, if any.
    std::array<QPointer<QMessageBox>, 2> boxes_;
    QtEventLoop loop_;
    bool waylandSession_;
    ScreenCapture screenCapture_;
    PortalCapture portalCapture_;
    TrayIcon TrayIcon1;
    // Last, so it is destroyed first: the broadcast stops before the tray icon goes, and the
    // player before the captures it reads.
    DeskcastForm form_;
};
