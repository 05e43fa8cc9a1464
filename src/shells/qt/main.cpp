// BFDeskcast: a tray icon whose left click starts or stops broadcasting the screen.
#include <QApplication>
#include <QSessionManager>
#include <cstdio>
#include <exception>
#include <memory>

#include "form/ApplicationTitle.h"
#include "messages/CommandLine.h"
#include "messages/Messages.h"
#include "messages/NoTrayHostText.h"
#include "platform/ExecutablePath.h"
#include "platform/InstanceMarker.h"
#include "platform/OptionFileLocation.h"
#include "shells/qt/MessageBox.h"
#include "shells/qt/MissingTrayNotice.h"
#include "shells/qt/TForm1.h"
#include "shells/qt/TerminationSignals.h"
#include "shells/qt/tray/TrayHostWatch.h"
#include "stream/TPasLibVlc.h"

int main(int argc, char* argv[]) {
    // Before QApplication, which needs a display and would take its own options.
    const CommandLine command = CommandLine::parse({argv + 1, argv + argc});
    if (command.action != CommandLine::Action::Run) {
        const bool refused = command.action == CommandLine::Action::Refuse;
        std::fputs(command.text.c_str(), refused ? stderr : stdout);
        return refused ? CommandLine::kRefusedExitCode : 0;
    }
    TerminationSignals::holdBack();
    QApplication application(argc, argv);
    // A termination ends whichever loop runs, that of a start-up box included, and with it the
    // program, in order and with 0. It outlives the try, for the box of a failed start-up.
    bool terminated = false;
    std::unique_ptr<TerminationSignals> termination;
    try {
        // First, so that a termination at any moment of the start-up ends the program in order.
        termination = std::make_unique<TerminationSignals>();
        QObject::connect(termination.get(), &TerminationSignals::received, [&terminated] {
            terminated = true;
            QCoreApplication::exit(0);
        });

        const std::filesystem::path executable = ExecutablePath::get();
        const QString title =
            QString::fromStdU16String(ApplicationTitle::fromExecutable(executable));
        QIcon programIcon(":/pictures/mainicon16.png");
        programIcon.addFile(":/pictures/mainicon32.png");
        QApplication::setWindowIcon(programIcon);

        const InstanceMarker::Outcome marker = InstanceMarker::create();
        switch (marker.result) {
            case InstanceMarker::Result::Failed:
                MessageBox::plain(
                    title, QString::fromStdString(Messages::instanceMarkerFailed(marker.reason)));
                return 0;
            case InstanceMarker::Result::AlreadyExists:
                MessageBox::plain(title, QString::fromUtf8(Messages::kOnlyOneInstance));
                return 0;
            case InstanceMarker::Result::Created:
                break;
        }

        // Declared before the form so that the libvlc instance outlives the form's player.
        TPasLibVlc libVlc(executable.parent_path());
        // Hiding the configuration window must not end the program.
        QApplication::setQuitOnLastWindowClosed(false);
        TForm1 form(libVlc, title, OptionFileLocation::forExecutable(executable));
        MissingTrayNotice noTrayNotice(
            title, QString::fromStdString(NoTrayHostText::forExecutable(executable)));
        TrayHostWatch trayHosts;
        QObject::connect(&trayHosts, &TrayHostWatch::changed, &form, &TForm1::showTrayIcon);
        QObject::connect(&trayHosts, &TrayHostWatch::missing, &noTrayNotice,
                         &MissingTrayNotice::show);
        // Without an icon nobody could stop or end the program, and its mark of the running
        // instance would refuse every later start: it ends, once the user has read why.
        QObject::connect(&trayHosts, &TrayHostWatch::unreachable, &application, [&title] {
            QMessageBox* box = MessageBox::open(QMessageBox::Warning, title,
                                                QString::fromUtf8(Messages::kTrayHostUnreachable));
            QObject::connect(box, &QMessageBox::finished, [] { QCoreApplication::exit(1); });
        });
        trayHosts.start();
        // Agreeing to the end of the desktop session: nothing to save, nothing to ask.
        QObject::connect(&application, &QGuiApplication::commitDataRequest,
                         [](QSessionManager&) {});
        return QApplication::exec();
    } catch (const std::exception& error) {
        MessageBox::error(QString::fromUtf8(Messages::kApplicationError),
                          QString::fromStdString(error.what()));
        return terminated ? 0 : 1;
    }
}
