#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "stream/LibVlcApi.h"

class LibVlcLog;
class TPasLibVlc;

// One libvlc media player, created at the first Play and kept until this object is destroyed.
// All members are for the UI thread; libvlc's events arrive on libvlc's own threads and are handed
// to `postEvent`, which must queue them to the UI thread.
class TPasLibVlcPlayer {
public:
    using WindowProvider = std::function<std::uintptr_t()>;
    using EventPoster = std::function<void(int eventType)>;

    TPasLibVlcPlayer(TPasLibVlc& library, WindowProvider videoWindow, EventPoster postEvent);
    // Stops forwarding events, stops the media player, blocks for the program's fixed 100 ms,
    // detaches from the events and releases the media player.
    ~TPasLibVlcPlayer();
    TPasLibVlcPlayer(const TPasLibVlcPlayer&) = delete;
    TPasLibVlcPlayer& operator=(const TPasLibVlcPlayer&) = delete;

    // Added to the next media, in order, between the player's own leading and trailing options.
    std::vector<std::u16string> MediaOptions;

    // Replaces the current media with `mrl` and asks libvlc to play it; returns without waiting
    // for the playing state. Throws UserError when libvlc or its media player cannot be had, or
    // when libvlc refuses to play, with libvlc's reason.
    void Play(const std::u16string& mrl);
    // Ends the current media, capture and output with it.
    void stop();
    // libvlc's state of the media player (libvlc_state_t); "nothing special" before the first Play.
    int state() const;
    // libvlc's warnings and errors since the last Play began to play.
    LibVlcLog& log();

private:
    static constexpr int kFirstEvent = libvlc_MediaPlayerMediaChanged;
    static constexpr int kLastEvent = libvlc_MediaPlayerLengthChanged;

    void createMediaPlayer();
    static void onLibVlcEvent(const libvlc_event_t* event, void* self);

    TPasLibVlc& library_;
    WindowProvider videoWindow_;
    EventPoster postEvent_;
    libvlc_media_player_t* mediaPlayer_ = nullptr;
    libvlc_event_manager_t* eventManager_ = nullptr;
    std::mutex forwardingLock_;
    bool forwarding_ = true;
};
