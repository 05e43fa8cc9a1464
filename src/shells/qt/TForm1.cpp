#include "shells/qt/TForm1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextDocument>

#include "capture/CaptureChooser.h"
#include "messages/Messages.h"
#include "platform/DesktopSession.h"
#include "shells/qt/MessageBox.h"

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
      Memo1(new QPlainTextEdit(this)),
      playerWindow_(new QWidget(this)),
      PopupMenu1(new QMenu(this)),
      waylandSession_(DesktopSession::isWayland()),
      screenCapture_(!waylandSession_),
      TrayIcon1(applicationTitle),
      form_(library, *this, loop_, optionFile,
            CaptureChooser(waylandSession_, &ScreenCastPortal::offered, screenCapture_,
                           portalCapture_)) {
    setWindowTitle(QString::fromUtf8(Messages::kFormCaption));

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

    QMenu* fileMenu = menuBar()->addMenu(QString::fromUtf8(Messages::kFileMenu));
    Save2 = fileMenu->addAction(QString::fromUtf8(Messages::kSaveItem));
    connect(Save2, &QAction::triggered, this, [this] { form_.Save2Click(); });

    Congig = PopupMenu1->addAction(QString::fromUtf8(Messages::kConfigureItem));
    PopupMenu1->addSeparator();
    Close1 = PopupMenu1->addAction(QString::fromUtf8(Messages::kExitItem));
    connect(Congig, &QAction::triggered, this, &TForm1::CongigClick);
    connect(Close1, &QAction::triggered, this, &TForm1::Close1Click);
    TrayIcon1.setMenu(PopupMenu1);
    connect(&TrayIcon1, &TrayIcon::clicked, this, [this] { form_.TrayIcon1Click(); });

    QApplication::instance()->installEventFilter(this);

    form_.FormCreate();

    // The client area below the menu bar is 807 by 234 when the window is first shown.
    resize(807, 234 + menuBar()->sizeHint().height());
}

TForm1::~TForm1() {
    for (auto& box : boxes_) delete box;
}

void TForm1::showTrayIcon(TrayHostWatch::Hosts hosts) { TrayIcon1.serve(hosts); }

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
    if (type == QEvent::KeyPress && watched == Memo1 && onEditorKey(event)) return true;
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

void TForm1::setTrayPicture(TrayPicture picture) { TrayIcon1.setPicture(picture); }

void TForm1::setTrayHint(const std::string& hint) {
    TrayIcon1.setHint(QString::fromStdString(hint));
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
