#include "platform/OptionFileLocation.h"

#include <sys/stat.h>

#include "messages/Messages.h"
#include "messages/UserError.h"
#include "platform/UserFolders.h"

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

}  // namespace

OptionFileLocation OptionFileLocation::forExecutable(const std::filesystem::path& executable) {
    if (!isInstalled(executable)) return OptionFileLocation(executable.parent_path() / "cfg.ini");
    const std::filesystem::path folder = UserFolders::configHome();
    if (folder.empty()) throw UserError(Messages::kNoSettingsFolder);
    return OptionFileLocation(folder / "bfdeskcast" / "cfg.ini", true);
}
