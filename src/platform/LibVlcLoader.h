#pragma once

#include <filesystem>


// How this platform finds and loads libvlc.
class LibVlcLoader {
public:
    // Loads libvlc: from `executableFolder` first, then from the places this platform records
    // (on Windows the VLC installation in the registry), then by the system's own search. The
    // library stays loaded until the process ends. Throws UserError with the reason.
    static void* load(const std::filesystem::path& executableFolder);
    static void* symbol(void* library, const char* name);
};
