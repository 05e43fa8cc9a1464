#include "ui/qt/TForm1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSystemTrayIcon>
#include <QTextDocument>
#include <QTimer>

#include "app/Messages.h"
#include "ui/qt/MessageBox.h"

namespace {
// The option list separates lines with CR LF; the editor's document holds each line as a block.
// Its raw text keeps every character as typed or loaded (toPlainText would turn a no-break space
// into a blank and U+2028 into a line break), with the paragraph separator between blocks.
QString withCrLf(QString rawText) {
    return rawText.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
}
QString withLf(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
}  // namespace

TForm1::TForm1(TPasLibVlc& library, const QString& applicationTitle,
               const OptionFileLocation& optionFile)
    : applicationTitle_(applicationTitle),
      ImageList1{QIcon(":/pictures/tray0.png"), QIcon(":/pictures/tray1.png"),
                 QIcon(":/pictures/tray2.png")},
      Memo1(new QPlainTextEdit(this)),
      PasLibVlcPlayer1(new QWidget(this)),
      PopupMenu1(new QMenu(this)),
      TrayIcon1(new QSystemTrayIcon(this)),
      Timer1(new QTimer(this)),
      form_(library, *this, optionFile) {
    setWindowTitle(QStringLiteral("BFDeskcast"));

    // Beneath the editor and never shown; libvlc only gets its native window.
    PasLibVlcPlayer1->hide();

    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    font.setStyleHint(QFont::SansSerif);
    Memo1->setFont(font);
    setCentralWidget(Memo1);

    QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    Save1 = fileMenu->menuAction();
    Save2 = fileMenu->addAction(QStringLiteral("&Save"));
    connect(Save2, &QAction::triggered, this, [this] { form_.Save2Click(); });

    Congig = PopupMenu1->addAction(QStringLiteral("&Configure"));
    PopupMenu1->addSeparator();
    Close1 = PopupMenu1->addAction(QStringLiteral("&Exit"));
    connect(Congig, &QAction::triggered, this, &TForm1::CongigClick);
    connect(Close1, &QAction::triggered, this, &TForm1::Close1Click);

    TrayIcon1->setIcon(ImageList1[DeskcastForm::kLogo]);
    TrayIcon1->setToolTip(QString::fromUtf16(Messages::kTrayHintInitial));
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, &TForm1::onTrayActivated);
    QApplication::instance()->installEventFilter(this);
    TrayIcon1->show();

    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { form_.WatchTimerTick(); });

    form_.FormCreate();

    // The client area below the menu bar is 807 by 234 when the window is first shown.
    resize(807, 234 + menuBar()->sizeHint().height());
}

// Qt's X11 tray reports the press of a button, but a click happens on its release: the toggle
// and the menu wait for it. A double click reports its second press as DoubleClick, which waits
// for nothing, so it toggles once.
void TForm1::onTrayActivated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) {
        afterRelease(Qt::LeftButton, [this] { form_.TrayIcon1Click(); });
    } else if (reason == QSystemTrayIcon::Context) {
        afterRelease(Qt::RightButton, [this] { PopupMenu1->popup(QCursor::pos()); });
    }
}

void TForm1::afterRelease(Qt::MouseButton button, std::function<void()> action) {
    // Tray hosts that speak D-Bus report a click that is already over.
    if (!(QGuiApplication::mouseButtons() & button)) return action();
    pendingButton_ = button;
    pendingAction_ = std::move(action);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // Qt's X11 tray icon turns a press that follows the last one of the same button within the
    // double-click time into a double click, and reports none for the right button: the menu
    // would not open. Each right press is a right click of its own. (The icon's widget is
    // Qt's own class, known here by its name only.)
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton &&
        watched->inherits("QSystemTrayIconSys")) {
        onTrayActivated(QSystemTrayIcon::Context);
    }
    if (event->type() == QEvent::MouseButtonRelease && pendingAction_ &&
        static_cast<QMouseEvent*>(event)->button() == pendingButton_) {
        std::exchange(pendingAction_, nullptr)();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::CongigClick() {
    // Leaving the minimised state maps the window again, so this comes back as it was hidden.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    Memo1->setFocus();
}

void TForm1::Close1Click() { close(); }

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        // Not from inside the window system's own state change.
        QMetaObject::invokeMethod(this, &TForm1::FormSysCommandMinimize, Qt::QueuedConnection);
    }
}

// Minimising takes the window off the screen and out of the task bar instead of iconifying it;
// "Configure" brings it back as it was, maximised if it was.
void TForm1::FormSysCommandMinimize() { hide(); }

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing the window ends the program, without a question and without saving.
    event->accept();
    QCoreApplication::quit();
}

std::u16string TForm1::editorText() const {
    return withCrLf(Memo1->document()->toRawText()).toStdU16String();
}

bool TForm1::setEditorText(const std::u16string& text) {
    Memo1->setPlainText(withLf(QString::fromStdU16String(text)));
    return true;
}

void TForm1::setTrayPicture(int index) { TrayIcon1->setIcon(ImageList1.at(index)); }

void TForm1::setTrayHint(const std::u16string& hint) {
    TrayIcon1->setToolTip(QString::fromStdU16String(hint));
}

void TForm1::showErrorBox(const std::string& message) {
    MessageBox::error(applicationTitle_, QString::fromStdString(message));
}

void TForm1::setWatchTimer(bool running) {
    if (running) {
        Timer1->start();
    } else {
        Timer1->stop();
    }
}

std::uintptr_t TForm1::videoWindow() { return PasLibVlcPlayer1->winId(); }

void TForm1::postPlayerEvent(int eventType) {
    QMetaObject::invokeMethod(
        this, [this, eventType] { form_.DispatchPlayerEvent(eventType); }, Qt::QueuedConnection);
}
