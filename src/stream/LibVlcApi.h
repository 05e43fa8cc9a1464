#pragma once

#include <vlc/vlc.h>

// Every libvlc function the program calls, bound at run time from one list. The pointer types come
// from libvlc's own prototypes, so the compiler checks each call.
#define BFDESKCAST_LIBVLC_FUNCTIONS(X)   \
    X(libvlc_new)                        \
    X(libvlc_release)                    \
    X(libvlc_errmsg)                     \
    X(libvlc_clearerr)                   \
    X(libvlc_log_set)                    \
    X(libvlc_log_unset)                  \
    X(libvlc_log_get_context)            \
    X(libvlc_media_new_location)         \
    X(libvlc_media_new_path)             \
    X(libvlc_media_add_option)           \
    X(libvlc_media_release)              \
    X(libvlc_media_player_new)           \
    X(libvlc_media_player_release)       \
    X(libvlc_media_player_set_media)     \
    X(libvlc_media_player_play)          \
    X(libvlc_media_player_stop)          \
    X(libvlc_media_player_get_state)     \
    X(libvlc_media_player_event_manager) \
    X(libvlc_media_player_set_xwindow)   \
    X(libvlc_media_player_set_hwnd)      \
    X(libvlc_event_attach)               \
    X(libvlc_event_detach)               \
    X(libvlc_video_set_mouse_input)      \
    X(libvlc_video_set_key_input)        \
    X(libvlc_audio_set_mute)             \
    X(libvlc_audio_set_volume)

struct LibVlcApi {
#define BFDESKCAST_DECLARE(name) decltype(&::name) name = nullptr;
    BFDESKCAST_LIBVLC_FUNCTIONS(BFDESKCAST_DECLARE)
#undef BFDESKCAST_DECLARE

    // Looks every function up in `library`, in list order. Throws UserError naming the first one
    // the library lacks.
    static LibVlcApi bind(void* library);
};
