#include "platform/OptionFileLocation.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace {

bool isRegularFile(const std::filesystem::path& file) {
    struct stat info {};
    return stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Decided by the tree alone, not by who may write where: root may write into /usr/bin, and a
// user may own an /opt tree, yet neither folder is the place for the settings.
bool isInstalled(const std::filesystem::path& executable) {
    const std::filesystem::path bin = executable.parent_path();
    return bin.filename() == "bin" &&
           isRegularFile(bin.parent_path() / "share" / "applications" / DESKTOP_ENTRY_NAME);
}

// The XDG base directory rules: a relative XDG_CONFIG_HOME is to be ignored.
std::filesystem::path configurationHome() {
    for (const auto& [variable, below] :
         {std::pair{"XDG_CONFIG_HOME", ""}, std::pair{"HOME", ".config"}}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] == '/') return std::filesystem::path(value) / below;
    }
    if (const passwd* account = getpwuid(getuid());
        account != nullptr && account->pw_dir[0] == '/') {
        return std::filesystem::path(account->pw_dir) / ".config";
    }
    throw std::runtime_error(
        "No folder for the settings: neither XDG_CONFIG_HOME nor HOME names one, and the user "
        "account has no home folder");
}

}  // namespace

OptionFileLocation OptionFileLocation::forExecutable(const std::filesystem::path& executable) {
    if (!isInstalled(executable)) return OptionFileLocation(executable.parent_path() / "cfg.ini");
    return OptionFileLocation(configurationHome() / "bfdeskcast" / "cfg.ini", true);
}
