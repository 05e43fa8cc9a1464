#pragma once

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
// output that refuses what is captured, a capture that never gets going. The watch notices from
// libvlc's events and from a tick once a second that runs only while a broadcast runs; then it
// stops the player, puts the icon back to "Play BFDeskcast" and shows one box with libvlc's
// reasons. Everything here runs on the UI thread.
class Broadcast {
public:
    // Ticks without the playing state before a start counts as failed. libvlc reports playing
    // within a fraction of a second here; the rest is room for a loaded machine.
    static constexpr int kStartGraceTicks = 10;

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
    void fail(const char* reason);
    void tick();
    void checkState();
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
    int ticksWithoutPlaying_ = 0;
    bool warnedOfPartialCapture_ = false;
};
