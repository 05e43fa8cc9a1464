#pragma once

#include <cstdint>
#include <functional>
#include <string>

class ErrorHandler;
class EventLoop;
class FormView;
class TPasLibVlcPlayer;

// The broadcast as the tray icon shows it, and the one owner of what the icon shows: the running
// or stopped state, the picture and the hint that say so, and the watch over a running broadcast.
//
// A click stops a broadcast that the icon shows running ("Stop BFDeskcast"), whatever libvlc's
// state, opening included; otherwise it starts one. The picture and hint change only once the
// player has taken the request.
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

    // `start` hands the option lines to the player and plays the screen; it throws when that
    // cannot be done.
    Broadcast(TPasLibVlcPlayer& player, FormView& view, EventLoop& loop, ErrorHandler& errors,
              std::function<void()> start);
    // No tick may reach a broadcast that is gone.
    ~Broadcast();
    Broadcast(const Broadcast&) = delete;
    Broadcast& operator=(const Broadcast&) = delete;

    // A click on the tray icon, or the menu's toggle.
    void Toggle();
    // One of libvlc's media player events, on the UI thread.
    void PlayerEvent(int eventType);

private:
    void start();
    void stop();
    void fail(const std::string& reason);
    void tick();
    void checkState();
    void checkOutput();
    void followSendErrors();
    void showUnreachable(bool unreachable);
    std::string reasonsFromLibVlc() const;
    // Once per run, before the first start in a session whose capture cannot show the desktop.
    void warnOfPartialCaptureOnce();

    TPasLibVlcPlayer& player_;
    FormView& view_;
    EventLoop& loop_;
    ErrorHandler& errors_;
    std::function<void()> start_;
    bool running_ = false;
    bool playing_ = false;
    int ticksNotSending_ = 0;
    std::uint64_t sendErrorsSeen_ = 0;
    int ticksWithSendErrors_ = 0;
    bool unreachable_ = false;
    bool warnedOfPartialCapture_ = false;
};
