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

#include "app/Messages.h"
#include "platform/DesktopSession.h"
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
      playerWindow_(new QWidget(this)),
      PopupMenu1(new QMenu(this)),
      trayHint_(QString::fromUtf8(Messages::kTrayHintInitial)),
      screenCapture_(!DesktopSession::isWayland()),
      form_(library, *this, loop_, optionFile, [this]() -> CaptureSource& {
          if (DesktopSession::isWayland() && ScreenCastPortal::offered()) return portalCapture_;
          return screenCapture_;
      }) {
    setWindowTitle(QStringLiteral("BFDeskcast"));

    // Beneath the editor and never shown; libvlc only gets its native window.
    playerWindow_->hide();

    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    font.setStyleHint(QFont::SansSerif);
    Memo1->setFont(font);
    setCentralWidget(Memo1);

    QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    Save2 = fileMenu->addAction(QStringLiteral("&Save"));
    connect(Save2, &QAction::triggered, this, [this] { form_.Save2Click(); });

    Congig = PopupMenu1->addAction(QStringLiteral("&Configure"));
    PopupMenu1->addSeparator();
    Close1 = PopupMenu1->addAction(QStringLiteral("&Exit"));
    connect(Congig, &QAction::triggered, this, &TForm1::CongigClick);
    connect(Close1, &QAction::triggered, this, &TForm1::Close1Click);

    QApplication::instance()->installEventFilter(this);

    form_.FormCreate();

    // The client area below the menu bar is 807 by 234 when the window is first shown.
    resize(807, 234 + menuBar()->sizeHint().height());
}

TForm1::~TForm1() {
    for (auto& box : boxes_) delete box;
}

void TForm1::showTrayIcon(TrayHostWatch::Protocol protocol) {
    if (protocol == TrayHostWatch::Protocol::StatusNotifierItem) {
        // Hosts that draw the menu themselves may open it on a single left click and activate
        // only on a double click (GNOME's AppIndicator): a single click must still start and
        // stop, so the menu offers the toggle first.
        toggleItem_ = new QAction(PopupMenu1);
        connect(toggleItem_, &QAction::triggered, this, [this] { form_.TrayIcon1Click(); });
        PopupMenu1->insertAction(Congig, toggleItem_);
        PopupMenu1->insertSeparator(Congig);
    }
    TrayIcon1 = new QSystemTrayIcon(this);
    // Hosts on D-Bus draw the icon's menu themselves and never ask the program to show it.
    TrayIcon1->setContextMenu(PopupMenu1);
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, &TForm1::onActivatedOverDBus);
    setTrayPicture(trayPicture_);
    TrayIcon1->setToolTip(trayHint_);
    TrayIcon1->show();
}

// Clicks that come over D-Bus are over when they arrive: Qt's idea of which buttons are down is
// stale then (a press that closed a popup elsewhere leaves it believing the left one still is).
// Hosts report a double click as two or three activations; like the XEmbed tray, where the second
// press of a double click is no click, they count as one.
void TForm1::onActivatedOverDBus(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) {
        const bool partOfDoubleClick =
            sinceActivation_.isValid() &&
            sinceActivation_.elapsed() < QApplication::doubleClickInterval();
        sinceActivation_.start();
        if (!partOfDoubleClick) form_.TrayIcon1Click();
    } else if (reason == QSystemTrayIcon::Context) {
        PopupMenu1->popup(QCursor::pos());
    }
}

// The XEmbed tray window is Qt's own widget (known here by its class name only), which acts on
// presses: the menu would open, and the toggle run, while the button is still down. A click
// happens on the release, so its presses are taken here and acted on when the button comes up.
// A second left press within the double-click time is no click, so a double click toggles once;
// a right one is a right click of its own, or the menu (and with it Exit) would not open.
bool TForm1::onTrayWindowMouse(QEvent* event) {
    const auto button = static_cast<QMouseEvent*>(event)->button();
    if (button == Qt::LeftButton && event->type() == QEvent::MouseButtonPress) {
        pendingButton_ = Qt::LeftButton;
        pendingAction_ = [this] { form_.TrayIcon1Click(); };
    } else if (button == Qt::RightButton) {
        pendingButton_ = Qt::RightButton;
        pendingAction_ = [this] { PopupMenu1->popup(QCursor::pos()); };
    } else if (button != Qt::LeftButton) {
        return false;
    }
    return true;
}

// Shift+Return would put a line separator inside the line: the user would see two lines where
// libvlc gets one option, and the file would be saved with a character in their place.
bool TForm1::onEditorKey(QEvent* event) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        !(key->modifiers() & Qt::ShiftModifier)) {
        return false;
    }
    Memo1->insertPlainText(QStringLiteral("\n"));
    return true;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
        watched->inherits("QSystemTrayIconSys")) {
        return onTrayWindowMouse(event);
    }
    if (type == QEvent::KeyPress && watched == Memo1 && onEditorKey(event)) return true;
    if (type == QEvent::MouseButtonRelease && pendingAction_ &&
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

void TForm1::setTrayPicture(TrayPicture picture) {
    trayPicture_ = picture;
    // The menu's toggle says what a click would do, as the hint does.
    if (toggleItem_) {
        toggleItem_->setText(QString::fromUtf8(picture == TrayPicture::Pause
                                                   ? Messages::kTrayHintStarted
                                                   : Messages::kTrayHintStopped));
    }
    if (TrayIcon1) TrayIcon1->setIcon(ImageList1.at(static_cast<std::size_t>(picture)));
}

void TForm1::setTrayHint(const std::string& hint) {
    trayHint_ = QString::fromStdString(hint);
    if (TrayIcon1) TrayIcon1->setToolTip(trayHint_);
}

void TForm1::showBox(BoxKind kind, const std::string& message) {
    auto& open = boxes_.at(static_cast<std::size_t>(kind));
    // A new box rather than a new text, which would grow the box from where it stands, maybe
    // past the screen's edge; as on Windows, whose boxes cannot change their text.
    delete open;
    open = MessageBox::open(kind == BoxKind::Error ? QMessageBox::Critical : QMessageBox::Warning,
                            applicationTitle_, QString::fromStdString(message));
}

// libvlc draws only into X11 windows: on any other platform (Wayland) it gets none.
std::uintptr_t TForm1::videoWindow() {
    return QGuiApplication::platformName() == QLatin1String("xcb") ? playerWindow_->winId() : 0;
}
