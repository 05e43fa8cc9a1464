/*
 * Resolves XDG folders: an absolute environment variable wins, else a fixed folder under the home,
 * which comes from HOME or the password entry; an empty path at any step stays empty to the
 * caller.
 */
#include "platform/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace {

std::filesystem::path absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    // A value such as "config" or "" counts as unset; only one starting with '/' is used.
    return value && value[0] == '/' ? value : "";
}

std::filesystem::path home() {
    if (auto home = absoluteVariable("HOME"); !home.empty()) return home;
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir && entry->pw_dir[0] == '/' ? entry->pw_dir : "";
}

std::filesystem::path inHomeUnlessSet(const char* variable, const char* folderInHome) {
    if (auto folder = absoluteVariable(variable); !folder.empty()) return folder;
    const auto folder = home();
    return folder.empty() ? folder : folder / folderInHome;
}

}  // namespace

std::filesystem::path UserFolders::configHome() {
    return inHomeUnlessSet("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path UserFolders::stateHome() {
    return inHomeUnlessSet("XDG_STATE_HOME", ".local/state");
}
