#pragma once

#include <string>

#include "platform/InstanceMarker.h"

// A well-known name on the user's session bus, held by a connection of its own until the process
// ends, however it ends: the bus frees a name when its owner's connection closes.
namespace SessionBusName {

// Asks the session bus for `name`, neither queued behind another owner nor to be given up to
// one. The bus is the one DBUS_SESSION_BUS_ADDRESS names, else $XDG_RUNTIME_DIR/bus, as
// libdbus finds it. Waits at most a few seconds for the bus to answer.
InstanceMarker::Outcome claim(const std::string& name);

}  // namespace SessionBusName
