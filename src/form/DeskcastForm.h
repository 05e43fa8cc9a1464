#pragma once

#include "form/Broadcast.h"
#include "form/ErrorHandler.h"
#include "platform/OptionFileLocation.h"
#include "stream/TPasLibVlcPlayer.h"

class EventLoop;
class FormView;
class TPasLibVlc;

// The configuration window's behaviour, shared by every window system: loading and saving the
// option list, and the tray icon's start/stop toggle (Broadcast). The shells call in here only;
// each entry, and each event or tick the core asked the loop for, passes the application's
// error handler, which shows a failure in the error box and lets the program run on.
class DeskcastForm {
public:
    DeskcastForm(TPasLibVlc& library, FormView& view, EventLoop& loop,
                 OptionFileLocation optionFile, Broadcast::CaptureChoice chooseCapture);

    // Loads the option list into the editor; the default lines when the file cannot be read or the
    // editor cannot take its text. Part of the start-up, whose errors end the program.
    void FormCreate();
    // Writes the editor's text to the option file.
    void Save2Click();
    // Starts or stops the broadcast (Broadcast::toggle).
    void TrayIcon1Click();

private:
    FormView& view_;
    EventLoop& loop_;
    ErrorHandler errors_;
    OptionFileLocation optionFile_;
    TPasLibVlcPlayer PasLibVlcPlayer1;
    Broadcast broadcast_;
};
