#pragma once

#include <cstdint>
#include <filesystem>

struct LibVlcApi;
struct libvlc_media_player_t;

// How this platform finds and loads libvlc, and how it hands libvlc a window.
class LibVlcLoader {
public:
    // Loads libvlc: from `executableFolder` first, then from the places this platform records
    // (on Windows the VLC installation in the registry), then by the system's own search. The
    // library stays loaded until the process ends. Throws UserError with the reason.
    static void* load(const std::filesystem::path& executableFolder);
    static void* symbol(void* library, const char* name);
    // Gives libvlc the native window to draw any video output into.
    static void setVideoWindow(const LibVlcApi& api, libvlc_media_player_t* player,
                               std::uintptr_t window);
};
