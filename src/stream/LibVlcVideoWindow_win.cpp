/*
 * On Windows the window is an HWND, carried as an integer and handed to libvlc as such.
 */
#include "stream/LibVlcVideoWindow.h"

#include "stream/LibVlcApi.h"

void LibVlcVideoWindow::set(const LibVlcApi& api, libvlc_media_player_t* player,
                            std::uintptr_t window) {
    api.libvlc_media_player_set_hwnd(player, reinterpret_cast<void*>(window));
}
