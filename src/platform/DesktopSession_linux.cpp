#include "platform/DesktopSession.h"

#include <cstdlib>
#include <cstring>

// Either variable tells: a program started with Qt or GTK forced onto X11 still runs in the
// Wayland session, whose compositor decides what the X11 capture sees.
bool DesktopSession::isWayland() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return (type != nullptr && std::strcmp(type, "wayland") == 0) ||
           (display != nullptr && display[0] != '\0');
}
