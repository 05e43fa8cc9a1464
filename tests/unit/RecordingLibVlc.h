#pragma once

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/LibVlcLoader.h"

// The test's hold on the recording libvlc double in `folder`. It reaches the very library the
// program loads from that folder, through the program's own loader, so both see one log.
class RecordingLibVlc {
public:
    explicit RecordingLibVlc(const std::filesystem::path& folder) {
        void* library = LibVlcLoader::load(folder);
        calls_ = reinterpret_cast<const char* (*)()>(
            LibVlcLoader::symbol(library, "recording_libvlc_calls"));
        clear_ =
            reinterpret_cast<void (*)()>(LibVlcLoader::symbol(library, "recording_libvlc_clear"));
        setState_ = reinterpret_cast<void (*)(int)>(
            LibVlcLoader::symbol(library, "recording_libvlc_set_state"));
        failPlay_ = reinterpret_cast<void (*)(int, const char*)>(
            LibVlcLoader::symbol(library, "recording_libvlc_fail_play"));
        sendEvent_ = reinterpret_cast<void (*)(int)>(
            LibVlcLoader::symbol(library, "recording_libvlc_send_event"));
        log_ = reinterpret_cast<void (*)(int, const char*, const char*)>(
            LibVlcLoader::symbol(library, "recording_libvlc_log"));
        if (!calls_ || !clear_ || !setState_ || !failPlay_ || !sendEvent_ || !log_) {
            throw std::runtime_error("not the recording libvlc: " + folder.u8string());
        }
    }

    // One entry per libvlc call since the last clear(), oldest first.
    std::vector<std::string> calls() const {
        std::vector<std::string> lines;
        std::istringstream text(calls_());
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }
    void clear() { clear_(); }
    // What libvlc_media_player_get_state answers until the next play or stop.
    void setState(int state) { setState_(state); }
    // Every play from now on returns -1, libvlc_errmsg giving `message` (none when null).
    void failPlay(const char* message) { failPlay_(1, message); }
    void playSucceeds() { failPlay_(0, nullptr); }
    // libvlc reports a media player event, on the calling thread.
    void sendEvent(int type) { sendEvent_(type); }
    // libvlc logs a message, on the calling thread.
    void log(int level, const char* module, const char* message) { log_(level, module, message); }

private:
    const char* (*calls_)();
    void (*clear_)();
    void (*setState_)(int);
    void (*failPlay_)(int, const char*);
    void (*sendEvent_)(int);
    void (*log_)(int, const char*, const char*);
};
