#pragma once

#include <filesystem>

// The user's folders on Linux, by the XDG base directory rules: a variable that is unset or holds
// a relative path is ignored, and the home folder comes from HOME, else from the user database.
// Each is empty when none can be found.
class UserFolders {
public:
    static std::filesystem::path home();
    // $XDG_CONFIG_HOME, by default ~/.config.
    static std::filesystem::path configHome();
    // $XDG_STATE_HOME, by default ~/.local/state.
    static std::filesystem::path stateHome();
};
