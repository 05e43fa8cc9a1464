#pragma once

#include <string>

class FormView;
class TPasLibVlcPlayer;

// Keeps the tray icon truthful while a broadcast runs. libvlc fails on its own threads without a
// word to the user: an error, a media that ends, an output that refuses what is captured, a
// capture that never gets going. The watch notices from libvlc's events, and from a once a
// second tick of the window system's timer that runs only while a broadcast is watched; then it
// stops the player, puts the icon back to "Play BFDeskcast" and shows one box with libvlc's
// reasons. Everything here runs on the UI thread; the box is a nested message loop, during which
// clicks, ticks and events still arrive.
class BroadcastWatch {
public:
    // Ticks without the playing state before a start counts as failed. libvlc reports playing
    // within a fraction of a second here; the rest is room for a loaded machine.
    static constexpr int kStartGraceTicks = 10;

    BroadcastWatch(TPasLibVlcPlayer& player, FormView& view);

    // The player has just been asked to play a new broadcast.
    void Started();
    // Nothing runs any more that is worth watching: the user stopped it, or a start failed.
    void Stopped();
    // One of libvlc's media player events, on the UI thread.
    void PlayerEvent(int eventType);
    // The window system's timer, about once a second while Started.
    void TimerTick();
    // From Started until Stopped or a failure: what the icon shows as running.
    bool Watching() const { return watching_; }

private:
    void checkState();
    void fail(const char* reason);
    std::string reasonsFromLibVlc() const;
    void setTimer(bool running);

    TPasLibVlcPlayer& player_;
    FormView& view_;
    bool watching_ = false;
    bool playing_ = false;
    bool timerRunning_ = false;
    bool boxOpen_ = false;
    int ticksWithoutPlaying_ = 0;
};
