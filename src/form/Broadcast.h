#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "capture/CaptureSource.h"

class ErrorHandler;
class EventLoop;
class FormView;
class TPasLibVlcPlayer;

// The broadcast as the tray icon shows it, and the one owner of what the icon shows: the running
// or stopped state, the picture and the hint that say so, and the watch over a running broadcast.
//
// A click stops a broadcast that the icon shows running ("Stop BFDeskcast"), whatever libvlc's
// state, opening included; otherwise it starts one with the option lines that are not comments.
// The picture and hint change only once the player has taken the request; where the capture
// must first be granted by the desktop (its screen sharing, which may ask the user for as long as
// they like), they change at once, and the player starts once the capture is ready.
//
// libvlc fails on its own threads without a word to the user: an error, a media that ends, an
// output that refuses what is captured, a capture that never gets going, or that gives nothing
// to send (an area off the screen), no stream output at all, a destination port of 0. The watch
// notices from libvlc's events and its log, and from a tick once a second that runs only while a
// broadcast runs; then it stops the player, puts the icon back to "Play BFDeskcast" and shows
// one box with libvlc's reasons. A network that goes away is no failure: libvlc sends again by
// itself once it is back. Meanwhile the hint says that the network cannot be reached.
// Everything here runs on the UI thread.
class Broadcast {
public:
    // Ticks without the playing state before a start counts as failed. libvlc reports playing
    // within a fraction of a second here; the rest is room for a loaded machine.
    static constexpr int kStartGraceTicks = 10;
    // Ticks in a row with failed sends before the hint says the network cannot be reached: a
    // network that changes its routes may refuse a few datagrams.
    static constexpr int kUnreachableTicks = 3;

    // Called at each start: how this broadcast captures the desktop.
    using CaptureChoice = std::function<CaptureSource&()>;

    Broadcast(TPasLibVlcPlayer& player, FormView& view, EventLoop& loop, ErrorHandler& errors,
              CaptureChoice chooseCapture);
    // No tick may reach a broadcast that is gone.
    ~Broadcast();
    Broadcast(const Broadcast&) = delete;
    Broadcast& operator=(const Broadcast&) = delete;

    // A click on the tray icon, or the menu's toggle.
    void toggle();
    // One of libvlc's media player events, on the UI thread.
    void playerEvent(int eventType);

private:
    // Enough of a cut line's start to find it in the editor.
    static constexpr std::size_t kCutLineStartShown = 40;

    void start();
    void play(const CaptureSource::Media& media);
    void startWatch();
    void onCaptureReady(const CaptureSource::Media& media);
    void onCaptureFailed(const std::string& sentence);
    void warnOfCutLines(const std::vector<std::u16string>& lines,
                        const std::vector<std::size_t>& cutLines);
    void warn(const std::string& warning);
    void stop();
    void fail(const std::string& reason);
    void tick();
    void checkState();
    void checkOutput();
    void followSendErrors();
    void showUnreachable(bool unreachable);
    std::string reasonsFromLibVlc() const;
    // Once per run, before the first start of a capture that cannot show the whole desktop.
    void warnOfPartialCaptureOnce();
    // Once per broadcast each, at a tick: what libvlc leaves out of a broadcast that runs on, a
    // sound source it cannot open or an output that sends nothing (SRT), in a warning box.
    void warnOfMissingSound();
    void warnOfSrt();

    TPasLibVlcPlayer& player_;
    FormView& view_;
    EventLoop& loop_;
    ErrorHandler& errors_;
    CaptureChoice chooseCapture_;
    CaptureSource* capture_ = nullptr;
    bool running_ = false;
    // Running, and waiting for the capture before the player can start.
    bool awaitingCapture_ = false;
    bool playing_ = false;
    int ticksNotSending_ = 0;
    std::uint64_t sendErrorsSeen_ = 0;
    int ticksWithSendErrors_ = 0;
    bool unreachable_ = false;
    bool warnedOfPartialCapture_ = false;
    // What the current start has warned of so far.
    std::string startWarnings_;
    bool warnedOfMissingSound_ = false;
    bool warnedOfSrt_ = false;
};
