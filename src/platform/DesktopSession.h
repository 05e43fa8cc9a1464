#pragma once

// What the user's desktop session is made of, as far as screen capture cares.
namespace DesktopSession {

// True in a Wayland session, where libvlc's screen capture sees only the windows of X11
// programs, not the desktop.
bool isWayland();

}  // namespace DesktopSession
