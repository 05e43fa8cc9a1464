/*
 * Plays one media at a time through a libvlc media player that the first Play creates from the
 * shared TPasLibVlc. Play builds the media with the fixed leading options, then MediaOptions, then
 * the fixed trailing ones, binds the video window and clears the shared log before it starts.
 * libvlc events arrive on libvlc's threads and go to postEvent_ while forwarding_ is set. The
 * destructor clears that flag under the same lock before anything else, so no event is posted for
 * a player that is being destroyed.
 */
#include "stream/TPasLibVlcPlayer.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "messages/Messages.h"
#include "messages/UserError.h"
#include "stream/LibVlcVideoWindow.h"
#include "stream/TPasLibVlc.h"
#include "unicode/UnicodeText.h"

namespace {
const char* const kLeadingOptions[] = {"no-video-title-show", "no-video-on-top", "overlay"};
const char* const kTrailingOptions[] = {"deinterlace=0", "deinterlace-mode=discard"};
}  // namespace

TPasLibVlcPlayer::TPasLibVlcPlayer(TPasLibVlc& library, WindowProvider videoWindow,
                                   EventPoster postEvent)
    : library_(library), videoWindow_(std::move(videoWindow)), postEvent_(std::move(postEvent)) {}

TPasLibVlcPlayer::~TPasLibVlcPlayer() {
    {
        std::lock_guard<std::mutex> lock(forwardingLock_);
        forwarding_ = false;
    }
    if (mediaPlayer_) library_.api().libvlc_media_player_stop(mediaPlayer_);
    // The teardown's fixed pause between the stop and the release; libvlc 3 itself
    // needs none here: the stop above returns once the player has stopped, and
    // libvlc_event_detach waits for a callback that is running.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (eventManager_) {
        // Every event type from kFirstEvent to kLastEvent was attached with this callback and this
        // pointer, so each one is detached the same way.
        for (int type = kFirstEvent; type <= kLastEvent; ++type) {
            library_.api().libvlc_event_detach(eventManager_, type, &onLibVlcEvent, this);
        }
        eventManager_ = nullptr;
    }
    if (mediaPlayer_) library_.api().libvlc_media_player_release(mediaPlayer_);
}

void TPasLibVlcPlayer::createMediaPlayer() {
    // instance() may throw UserError; then no player is made, mediaPlayer_ stays null, and the
    // next Play tries again.
    libvlc_instance_t* instance = library_.instance();
    const LibVlcApi& vlc = library_.api();
    mediaPlayer_ = vlc.libvlc_media_player_new(instance);
    if (!mediaPlayer_) throw UserError(Messages::kCannotCreateMediaPlayer);
    vlc.libvlc_video_set_mouse_input(mediaPlayer_, 1);
    vlc.libvlc_video_set_key_input(mediaPlayer_, 1);
    eventManager_ = vlc.libvlc_media_player_event_manager(mediaPlayer_);
    // Events are attached only when the player has an event manager; without one, no event is ever
    // forwarded.
    if (eventManager_) {
        for (int type = kFirstEvent; type <= kLastEvent; ++type) {
            vlc.libvlc_event_attach(eventManager_, type, &onLibVlcEvent, this);
        }
    }
    vlc.libvlc_audio_set_mute(mediaPlayer_, 0);
    vlc.libvlc_audio_set_volume(mediaPlayer_, 50);
}

void TPasLibVlcPlayer::Play(const std::u16string& mrl) {
    if (!mediaPlayer_) createMediaPlayer();
    const LibVlcApi& vlc = library_.api();

    // libvlc takes its locations and paths as UTF-8.
    const std::string location = UnicodeText::toUtf8(mrl);
    std::error_code ignored;
    // A name of an existing regular file is opened as a path, and anything else as a location; a
    // filesystem error counts as no file.
    const bool namesFile =
        std::filesystem::is_regular_file(std::filesystem::u8path(location), ignored);
    libvlc_media_t* media =
        namesFile ? vlc.libvlc_media_new_path(library_.instance(), location.c_str())
                  : vlc.libvlc_media_new_location(library_.instance(), location.c_str());
    if (!media) throw UserError(Messages::cannotCreateMedia(location));

    for (const char* option : kLeadingOptions) vlc.libvlc_media_add_option(media, option);
    // The user's options come between the fixed ones, so the trailing options are added after
    // them.
    for (const auto& option : MediaOptions) {
        vlc.libvlc_media_add_option(media, UnicodeText::toUtf8(option).c_str());
    }
    for (const char* option : kTrailingOptions) vlc.libvlc_media_add_option(media, option);

    vlc.libvlc_media_player_set_media(mediaPlayer_, media);
    // The player keeps its own reference to the media, so this one can be released at once.
    vlc.libvlc_media_release(media);
    // The video window is asked for again on each Play.
    LibVlcVideoWindow::set(vlc, mediaPlayer_, videoWindow_());
    // What libvlc logs from here on belongs to this media.
    library_.log().clear();
    // Clearing first makes libvlc_errmsg tell only of this start; a null message becomes an empty
    // reason.
    vlc.libvlc_clearerr();
    if (vlc.libvlc_media_player_play(mediaPlayer_) != 0) {
        const char* reason = vlc.libvlc_errmsg();
        throw UserError(Messages::cannotStart(reason ? reason : ""));
    }
}

void TPasLibVlcPlayer::stop() {
    if (mediaPlayer_) library_.api().libvlc_media_player_stop(mediaPlayer_);
}

int TPasLibVlcPlayer::state() const {
    // With no player the state is NothingSpecial, and so is any value outside the range from
    // NothingSpecial to Error.
    if (!mediaPlayer_) return libvlc_NothingSpecial;
    const int state = library_.api().libvlc_media_player_get_state(mediaPlayer_);
    return state >= libvlc_NothingSpecial && state <= libvlc_Error ? state : libvlc_NothingSpecial;
}

LibVlcLog& TPasLibVlcPlayer::log() { return library_.log(); }

// Runs on a libvlc thread; the lock keeps the destructor from clearing forwarding_ while an event
// is being posted.
void TPasLibVlcPlayer::onLibVlcEvent(const libvlc_event_t* event, void* self) {
    auto* player = static_cast<TPasLibVlcPlayer*>(self);
    std::lock_guard<std::mutex> lock(player->forwardingLock_);
    if (player->forwarding_) player->postEvent_(event->type);
}
