#pragma once

#include <filesystem>
#include <string>

#include "platform/OptionFileLocation.h"
#include "stream/TPasLibVlcPlayer.h"
#include "ui/BroadcastWatch.h"

class FormView;
class TPasLibVlc;

// The configuration window's behaviour, shared by every window system: loading and saving the
// option list and the tray icon's start/stop toggle. Each handler shows its own failure in the
// error box and returns normally, as the application's default error handler would.
class DeskcastForm {
public:
    // Tray pictures by index.
    enum Picture { kLogo = 0, kPlay = 1, kPause = 2 };

    DeskcastForm(TPasLibVlc& library, FormView& view, OptionFileLocation optionFile);

    // Loads the option list into the editor; the default lines when the file cannot be read or the
    // editor cannot take its text.
    void FormCreate();
    // Writes the editor's text to the option file.
    void Save2Click();
    // Stops the broadcast when the icon shows one ("Stop BFDeskcast"), whatever libvlc's state,
    // opening included; otherwise starts one. The picture and hint change only once the player
    // has taken the request; a started broadcast is watched until it stops (BroadcastWatch). The
    // first start in a Wayland session warns that only X11 windows are captured, and then starts
    // all the same.
    void TrayIcon1Click();
    // Hands the option lines that are not comments to the player and plays `mrl`.
    void Play(const std::u16string& mrl);

    void DispatchPlayerEvent(int eventType);
    // The window system's timer, while FormView::setWatchTimer has it running.
    void WatchTimerTick() { watch_.TimerTick(); }

private:
    template <typename Handler>
    void reportingErrors(Handler handler);
    // Once per run, before the first start in a session whose capture cannot show the desktop.
    void warnOfPartialCaptureOnce();

    FormView& view_;
    OptionFileLocation optionFile_;
    TPasLibVlcPlayer PasLibVlcPlayer1;
    BroadcastWatch watch_;
    bool warnedOfPartialCapture_ = false;
};
