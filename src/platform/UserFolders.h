#pragma once

#include <filesystem>

// The user's folders on Linux, by the XDG base directory rules: a variable that is unset or holds
// a relative path is ignored, and the home folder comes from HOME, else from the user database.
namespace UserFolders {

// $XDG_CONFIG_HOME, by default ~/.config; empty when none can be found.
std::filesystem::path configHome();
// $XDG_STATE_HOME, by default ~/.local/state; empty when none can be found.
std::filesystem::path stateHome();

}  // namespace UserFolders
