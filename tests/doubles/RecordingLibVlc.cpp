// A stand-in for libvlc that does nothing but remember how it was called, so that tests can check
// the order of the program's libvlc calls without capturing or sending anything.
//
// Each call becomes one line of text: the function's name, then each argument that matters to the
// tests after a blank ("libvlc_event_attach 260", "libvlc_media_add_option :screen-fps=6"). Window
// handles are left out, as their values differ from run to run. The lines are kept in memory for
// tests in the same process and, when RECORDING_LIBVLC_LOG names a file, appended to it line by
// line for tests that run the program itself.
//
// Handles are addresses of static objects: never null, never to be dereferenced by the caller.
// Apart from the Windows API for the video window, only the C++ standard library is used, so the
// same source builds libvlc.dll with mingw-w64.
//
// Like libvlc it reports the Playing event when a play leaves it playing, and the Stopped event
// on a stop, to the subscribers on the calling thread. When a play that leaves it playing has a
// media option that names a stream output ("sout=…"), it first logs at debug level what libvlc
// 3.0 logs of a stream output that takes the captured track. Tests steer it through the functions
// under "The test's controls", or, for a program that loads it, through environment variables:
// RECORDING_LIBVLC_STATE_AFTER_PLAY (the state a play leaves), RECORDING_LIBVLC_PLAY_FAILS (every
// play returns -1 with this text as libvlc_errmsg) and RECORDING_LIBVLC_ERROR_AFTER_PLAY (shortly
// after each play, on a thread of its own, this text is logged at error level and the player
// goes to the error state with the EncounteredError event).
//
// On Windows, libvlc draws into the video window it was handed until playback has stopped: the
// double records "stopped after the video window was destroyed" when the program destroys that
// window first.
#include <vlc/vlc.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#define RECORDING_LIBVLC_EXPORT extern "C" __declspec(dllexport)
#else
#define RECORDING_LIBVLC_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// libvlc's opaque message context: here only what libvlc_log_get_context reports of a message.
struct vlc_log_t {
    const char* module;
};

namespace {

struct Subscription {
    libvlc_event_type_t type;
    libvlc_callback_t callback;
    void* data;
};

struct Recorder {
    std::mutex lock;
    std::string calls;
    std::string snapshot;
    int state = libvlc_NothingSpecial;
    std::vector<Subscription> subscriptions;
    bool playFails = false;
    std::string playFailure;
    const char* errmsg = nullptr;
    libvlc_log_cb logCallback = nullptr;
    void* logData = nullptr;
    std::string streamOutput;  // the last "sout=" option of the current media
};

Recorder& recorder() {
    static Recorder* instance = new Recorder;  // never destroyed: callers may outlive statics
    return *instance;
}

char instanceObject, mediaObject, mediaPlayerObject, eventManagerObject;

libvlc_instance_t* const kInstance = reinterpret_cast<libvlc_instance_t*>(&instanceObject);
libvlc_media_t* const kMedia = reinterpret_cast<libvlc_media_t*>(&mediaObject);
libvlc_media_player_t* const kMediaPlayer =
    reinterpret_cast<libvlc_media_player_t*>(&mediaPlayerObject);
libvlc_event_manager_t* const kEventManager =
    reinterpret_cast<libvlc_event_manager_t*>(&eventManagerObject);

// Keeps one call on one line whatever bytes an argument holds.
std::string printable(const char* text) {
    if (!text) return "(null)";
    std::string out;
    for (const char* p = text; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += *p;
        }
    }
    return out;
}

void record(const std::string& call) {
    Recorder& r = recorder();
    std::lock_guard<std::mutex> guard(r.lock);
    r.calls += call;
    r.calls += '\n';
    if (const char* file = std::getenv("RECORDING_LIBVLC_LOG"); file && *file) {
        std::ofstream log(file, std::ios::binary | std::ios::app);
        log << call << '\n' << std::flush;
    }
}

void setState(int state) {
    Recorder& r = recorder();
    std::lock_guard<std::mutex> guard(r.lock);
    r.state = state;
}

const char* environment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

int stateAfterPlay() {
    const char* value = environment("RECORDING_LIBVLC_STATE_AFTER_PLAY");
    return value ? std::atoi(value) : libvlc_Playing;
}

void sendEvent(int type) {
    std::vector<Subscription> subscribers;
    {
        Recorder& r = recorder();
        std::lock_guard<std::mutex> guard(r.lock);
        for (const Subscription& s : r.subscriptions) {
            if (s.type == type) subscribers.push_back(s);
        }
    }
    libvlc_event_t event{};
    event.type = type;
    event.p_obj = kMediaPlayer;
    for (const Subscription& s : subscribers) s.callback(&event, s.data);
}

#ifdef _WIN32
HWND videoWindow = nullptr;
#endif

void logThrough(libvlc_log_cb callback, void* data, int level, const vlc_log_t* context,
                const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    callback(data, level, context, format, arguments);
    va_end(arguments);
}

void logMessage(int level, const char* module, const char* message) {
    libvlc_log_cb callback;
    void* data;
    {
        Recorder& r = recorder();
        std::lock_guard<std::mutex> guard(r.lock);
        callback = r.logCallback;
        data = r.logData;
    }
    const vlc_log_t context{module};
    if (callback) logThrough(callback, data, level, &context, "%s", message);
}

void forgetStreamOutput() {
    Recorder& r = recorder();
    std::lock_guard<std::mutex> guard(r.lock);
    r.streamOutput.clear();
}

void logStreamOutput() {
    std::string chain;
    {
        Recorder& r = recorder();
        std::lock_guard<std::mutex> guard(r.lock);
        chain = r.streamOutput;
    }
    if (chain.empty()) return;
    logMessage(LIBVLC_DEBUG, "main", ("using sout chain=`" + chain + "'").c_str());
    logMessage(LIBVLC_DEBUG, "main", "adding a new sout input for `RV32' (sout_input: 0x1)");
}

// A failure that libvlc meets on its own threads a while after the play.
void failLater(std::string message) {
    std::thread([message] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        logMessage(LIBVLC_ERROR, "recording", message.c_str());
        setState(libvlc_Error);
        sendEvent(libvlc_MediaPlayerEncounteredError);
    }).detach();
}

}  // namespace

// ---- The test's controls ----

RECORDING_LIBVLC_EXPORT const char* recording_libvlc_calls() {
    Recorder& r = recorder();
    std::lock_guard<std::mutex> guard(r.lock);
    r.snapshot = r.calls;
    return r.snapshot.c_str();
}

// Forgets the calls so far; the player's state and the event subscriptions stay.
RECORDING_LIBVLC_EXPORT void recording_libvlc_clear() {
    Recorder& r = recorder();
    std::lock_guard<std::mutex> guard(r.lock);
    r.calls.clear();
}

// The state that libvlc_media_player_get_state reports until the next play or stop.
RECORDING_LIBVLC_EXPORT void recording_libvlc_set_state(int state) { setState(state); }

// From now on every play fails (returns -1) while `fails`, libvlc_errmsg giving `message` (none
// when null).
RECORDING_LIBVLC_EXPORT void recording_libvlc_fail_play(int fails, const char* message) {
    Recorder& r = recorder();
    std::lock_guard<std::mutex> guard(r.lock);
    r.playFails = fails != 0;
    r.playFailure = message ? message : "";
    r.errmsg = nullptr;
}

// Reports the media player event `type` to its subscribers, on the calling thread.
RECORDING_LIBVLC_EXPORT void recording_libvlc_send_event(int type) { sendEvent(type); }

// Hands a message to the log callback that libvlc_log_set installed, on the calling thread.
RECORDING_LIBVLC_EXPORT void recording_libvlc_log(int level, const char* module,
                                                  const char* message) {
    logMessage(level, module, message);
}

// ---- libvlc ----

RECORDING_LIBVLC_EXPORT libvlc_instance_t* libvlc_new(int argc, const char* const* argv) {
    std::string call = "libvlc_new " + std::to_string(argc);
    for (int i = 0; argv && i < argc; ++i) call += " " + printable(argv[i]);
    record(call);
    return kInstance;
}

RECORDING_LIBVLC_EXPORT void libvlc_release(libvlc_instance_t*) { record("libvlc_release"); }

RECORDING_LIBVLC_EXPORT const char* libvlc_errmsg() {
    record("libvlc_errmsg");
    Recorder& r = recorder();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.errmsg;
}

RECORDING_LIBVLC_EXPORT void libvlc_clearerr() {
    record("libvlc_clearerr");
    Recorder& r = recorder();
    std::lock_guard<std::mutex> guard(r.lock);
    r.errmsg = nullptr;
}

RECORDING_LIBVLC_EXPORT void libvlc_log_set(libvlc_instance_t*, libvlc_log_cb cb, void* data) {
    record("libvlc_log_set");
    Recorder& r = recorder();
    std::lock_guard<std::mutex> guard(r.lock);
    r.logCallback = cb;
    r.logData = data;
}

RECORDING_LIBVLC_EXPORT void libvlc_log_unset(libvlc_instance_t*) {
    record("libvlc_log_unset");
    Recorder& r = recorder();
    std::lock_guard<std::mutex> guard(r.lock);
    r.logCallback = nullptr;
    r.logData = nullptr;
}

// Not recorded: it is asked inside the log callback, on whichever thread logs.
RECORDING_LIBVLC_EXPORT void libvlc_log_get_context(const libvlc_log_t* ctx, const char** module,
                                                    const char** file, unsigned* line) {
    if (module) *module = ctx->module;
    if (file) *file = nullptr;
    if (line) *line = 0;
}

RECORDING_LIBVLC_EXPORT libvlc_media_t* libvlc_media_new_location(libvlc_instance_t*,
                                                                  const char* psz_mrl) {
    record("libvlc_media_new_location " + printable(psz_mrl));
    forgetStreamOutput();
    return kMedia;
}

RECORDING_LIBVLC_EXPORT libvlc_media_t* libvlc_media_new_path(libvlc_instance_t*,
                                                              const char* path) {
    record("libvlc_media_new_path " + printable(path));
    forgetStreamOutput();
    return kMedia;
}

RECORDING_LIBVLC_EXPORT void libvlc_media_add_option(libvlc_media_t*, const char* psz_options) {
    record("libvlc_media_add_option " + printable(psz_options));
    std::string option = psz_options;
    if (option.rfind(':', 0) == 0) option.erase(0, 1);
    if (option.rfind("sout=", 0) == 0) {
        Recorder& r = recorder();
        std::lock_guard<std::mutex> guard(r.lock);
        r.streamOutput = option.substr(5);
    }
}

RECORDING_LIBVLC_EXPORT void libvlc_media_release(libvlc_media_t*) {
    record("libvlc_media_release");
}

RECORDING_LIBVLC_EXPORT libvlc_media_player_t* libvlc_media_player_new(libvlc_instance_t*) {
    record("libvlc_media_player_new");
    return kMediaPlayer;
}

RECORDING_LIBVLC_EXPORT void libvlc_media_player_release(libvlc_media_player_t*) {
    record("libvlc_media_player_release");
}

RECORDING_LIBVLC_EXPORT void libvlc_media_player_set_media(libvlc_media_player_t*,
                                                           libvlc_media_t*) {
    record("libvlc_media_player_set_media");
}

RECORDING_LIBVLC_EXPORT int libvlc_media_player_play(libvlc_media_player_t*) {
    record("libvlc_media_player_play");
    {
        Recorder& r = recorder();
        std::lock_guard<std::mutex> guard(r.lock);
        if (const char* failure = environment("RECORDING_LIBVLC_PLAY_FAILS")) {
            r.playFails = true;
            r.playFailure = failure;
        }
        if (r.playFails) {
            r.errmsg = r.playFailure.empty() ? nullptr : r.playFailure.c_str();
            return -1;
        }
    }
    const int state = stateAfterPlay();
    if (state == libvlc_Playing) logStreamOutput();
    setState(state);
    if (state == libvlc_Playing) sendEvent(libvlc_MediaPlayerPlaying);
    if (const char* failure = environment("RECORDING_LIBVLC_ERROR_AFTER_PLAY")) failLater(failure);
    return 0;
}

RECORDING_LIBVLC_EXPORT void libvlc_media_player_stop(libvlc_media_player_t*) {
    record("libvlc_media_player_stop");
#ifdef _WIN32
    if (videoWindow && !IsWindow(videoWindow))
        record("stopped after the video window was destroyed");
#endif
    setState(libvlc_Stopped);
    sendEvent(libvlc_MediaPlayerStopped);
}

// The variant built without this function stands for a libvlc that lacks one of the bound ones.
#ifndef RECORDING_LIBVLC_WITHOUT_GET_STATE
RECORDING_LIBVLC_EXPORT libvlc_state_t libvlc_media_player_get_state(libvlc_media_player_t*) {
    record("libvlc_media_player_get_state");
    Recorder& r = recorder();
    std::lock_guard<std::mutex> guard(r.lock);
    return static_cast<libvlc_state_t>(r.state);
}
#endif

RECORDING_LIBVLC_EXPORT libvlc_event_manager_t* libvlc_media_player_event_manager(
    libvlc_media_player_t*) {
    record("libvlc_media_player_event_manager");
    return kEventManager;
}

RECORDING_LIBVLC_EXPORT void libvlc_media_player_set_xwindow(libvlc_media_player_t*, uint32_t) {
    record("libvlc_media_player_set_xwindow");
}

RECORDING_LIBVLC_EXPORT void libvlc_media_player_set_hwnd(libvlc_media_player_t*, void* drawable) {
    record("libvlc_media_player_set_hwnd");
#ifdef _WIN32
    // The unit tests hand over a number that is no window.
    videoWindow = IsWindow(static_cast<HWND>(drawable)) ? static_cast<HWND>(drawable) : nullptr;
#else
    (void)drawable;
#endif
}

RECORDING_LIBVLC_EXPORT int libvlc_event_attach(libvlc_event_manager_t*,
                                                libvlc_event_type_t i_event_type,
                                                libvlc_callback_t f_callback, void* user_data) {
    record("libvlc_event_attach " + std::to_string(i_event_type));
    Recorder& r = recorder();
    std::lock_guard<std::mutex> guard(r.lock);
    r.subscriptions.push_back({i_event_type, f_callback, user_data});
    return 0;
}

RECORDING_LIBVLC_EXPORT void libvlc_event_detach(libvlc_event_manager_t*,
                                                 libvlc_event_type_t i_event_type,
                                                 libvlc_callback_t f_callback, void* p_user_data) {
    record("libvlc_event_detach " + std::to_string(i_event_type));
    Recorder& r = recorder();
    std::lock_guard<std::mutex> guard(r.lock);
    for (auto it = r.subscriptions.begin(); it != r.subscriptions.end(); ++it) {
        if (it->type == i_event_type && it->callback == f_callback && it->data == p_user_data) {
            r.subscriptions.erase(it);
            break;
        }
    }
}

RECORDING_LIBVLC_EXPORT void libvlc_video_set_mouse_input(libvlc_media_player_t*, unsigned on) {
    record("libvlc_video_set_mouse_input " + std::to_string(on));
}

RECORDING_LIBVLC_EXPORT void libvlc_video_set_key_input(libvlc_media_player_t*, unsigned on) {
    record("libvlc_video_set_key_input " + std::to_string(on));
}

RECORDING_LIBVLC_EXPORT void libvlc_audio_set_mute(libvlc_media_player_t*, int status) {
    record("libvlc_audio_set_mute " + std::to_string(status));
}

RECORDING_LIBVLC_EXPORT int libvlc_audio_set_volume(libvlc_media_player_t*, int i_volume) {
    record("libvlc_audio_set_volume " + std::to_string(i_volume));
    return 0;
}
