/*
 * Windows has no Wayland session, so this always answers false.
 */
#include "platform/DesktopSession.h"

bool DesktopSession::isWayland() { return false; }
