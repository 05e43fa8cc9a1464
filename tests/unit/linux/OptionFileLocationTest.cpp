// Where a copy of the program keeps cfg.ini on Linux: beside itself when it stands on its own, in
// the user's configuration folder when it lies installed in a bin/ tree with its desktop entry.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "../FileBytes.h"
#include "../TempFolder.h"
#include "ScopedVariable.h"
#include "messages/UserError.h"
#include "options/OptionFile.h"
#include "platform/OptionFileLocation.h"

namespace {

namespace fs = std::filesystem;

// Creates any missing parent folders first, so a case can name a file deep in a tree that does not
// exist yet; the file is left empty.
void makeFile(const fs::path& file) {
    fs::create_directories(file.parent_path());
    writeBytes(file, "");
}

// Only usr/bin and opt/bfdeskcast/bin sit one level below a share/applications folder holding a
// file named DESKTOP_ENTRY_NAME. The other cases are expected to get the standalone answer: sbin,
// a build folder without bin, an entry of another name, a folder in the entry's place, and no
// entry at all.
TEST(OptionFileLocation, OnlyABinFolderBesideItsDesktopEntryIsAnInstalledCopy) {
    TempFolder tree;
    // XDG_CONFIG_HOME points into the temporary tree, so the installed answer is known exactly and
    // the test never reaches the real user folder.
    const ScopedVariable config("XDG_CONFIG_HOME", (tree / "config").string());
    const fs::path entry = fs::path("share") / "applications" / DESKTOP_ENTRY_NAME;
    const fs::path installedConfig = tree / "config" / "bfdeskcast" / "cfg.ini";

    makeFile(tree / "usr" / entry);
    makeFile(tree / "opt" / "bfdeskcast" / entry);
    makeFile(tree / "build" / entry);
    makeFile(tree / "other" / "share" / "applications" / "other.desktop");
    // A folder under the entry's name, not a file: the folder/bin case expects this not to make
    // the copy installed.
    fs::create_directories(tree / "folder" / entry);
    const struct {
        fs::path executable;
        bool installed;
    } cases[] = {
        {tree / "usr" / "bin" / "bfdeskcast", true},
        {tree / "opt" / "bfdeskcast" / "bin" / "bfdeskcast", true},
        {tree / "usr" / "sbin" / "bfdeskcast", false},
        {tree / "build" / "bfdeskcast", false},
        {tree / "other" / "bin" / "bfdeskcast", false},
        {tree / "folder" / "bin" / "bfdeskcast", false},
        {tree / "copied" / "bin" / "bfdeskcast", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable.string());
        const OptionFileLocation location = OptionFileLocation::forExecutable(c.executable);
        EXPECT_EQ(location.file,
                  c.installed ? installedConfig : c.executable.parent_path() / "cfg.ini");
        // Only an installed copy is expected to ask for its folder to be made.
        EXPECT_EQ(location.makesFolder, c.installed);
    }
}

TEST(OptionFileLocation, ConfigurationFolderFollowsTheBaseDirectoryRules) {
    TempFolder tree;
    const fs::path executable = tree / "usr" / "bin" / "bfdeskcast";
    makeFile(tree / "usr" / "share" / "applications" / DESKTOP_ENTRY_NAME);
    const struct {
        std::optional<std::string> configHome;
        std::optional<std::string> home;
        fs::path folder;
    } cases[] = {
        {"/somewhere/config", "/home/user", "/somewhere/config"},
        {std::nullopt, "/home/user", "/home/user/.config"},
        {"", "/home/user", "/home/user/.config"},
        // A relative folder would depend on where the program was started from.
        {"relative/config", "/home/user", "/home/user/.config"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configHome.value_or("(unset)"));
        // Both variables are set inside the loop, so each case puts the old values back, in
        // reverse order, before the next case starts.
        const ScopedVariable config("XDG_CONFIG_HOME", c.configHome);
        const ScopedVariable home("HOME", c.home);
        EXPECT_EQ(OptionFileLocation::forExecutable(executable).file,
                  c.folder / "bfdeskcast" / "cfg.ini");
    }
}

// Save makes each missing folder on the way, from tree/new down to bfdeskcast, with mode 0700. A
// fresh lookup from the same executable then loads the saved text, and nothing is written beside
// the executable.
TEST(OptionFileLocation, FirstSaveMakesAPrivateFolderAndTheNextStartReadsIt) {
    TempFolder tree;
    const ScopedVariable config("XDG_CONFIG_HOME", (tree / "new" / "config").string());
    const fs::path executable = tree / "usr" / "bin" / "bfdeskcast";
    makeFile(tree / "usr" / "share" / "applications" / DESKTOP_ENTRY_NAME);

    const OptionFileLocation location = OptionFileLocation::forExecutable(executable);
    OptionFile::save(location, u"saved\r\n");
    EXPECT_EQ(OptionFile::load(OptionFileLocation::forExecutable(executable).file), u"saved\r\n");
    EXPECT_FALSE(fs::exists(tree / "usr" / "bin" / "cfg.ini"));
    for (const fs::path& made :
         {tree / "new", tree / "new" / "config", tree / "new" / "config" / "bfdeskcast"}) {
        struct stat info {};
        ASSERT_EQ(stat(made.c_str(), &info), 0) << made;
        // Masking with 0777 drops the file type bits, so only the permission bits are compared.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }

    // A file in the folder's place is refused with the system's reason, naming cfg.ini.
    const ScopedVariable blocked("XDG_CONFIG_HOME", (tree / "blocked").string());
    // tree/blocked is a plain file, so making tree/blocked/bfdeskcast fails with "Not a
    // directory". The error still names the final cfg.ini path.
    writeBytes(tree / "blocked", "");
    const fs::path refused = tree / "blocked" / "bfdeskcast" / "cfg.ini";
    try {
        OptionFile::save(OptionFileLocation::forExecutable(executable), u"x");
        // Reached only if save returned without throwing.
        ADD_FAILURE() << "saved";
    } catch (const UserError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot create file \"" + refused.string() + "\". Not a directory.");
    }
}

}  // namespace
