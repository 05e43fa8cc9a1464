#pragma once

#include <cstdint>

struct LibVlcApi;
struct libvlc_media_player_t;

// Hands libvlc the native window to draw any video output into, as this platform names windows.
namespace LibVlcVideoWindow {

void set(const LibVlcApi& api, libvlc_media_player_t* player, std::uintptr_t window);

}  // namespace LibVlcVideoWindow
