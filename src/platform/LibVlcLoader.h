#pragma once

#include <filesystem>

// How this platform finds and loads libvlc.
namespace LibVlcLoader {

// Loads libvlc: from `executableFolder` first, then from the places this platform records
// (on Windows the VLC installation in the registry), then by the system's own search. The
// library stays loaded until the process ends. Throws UserError with the reason.
void* load(const std::filesystem::path& executableFolder);
void* symbol(void* library, const char* name);

}  // namespace LibVlcLoader
