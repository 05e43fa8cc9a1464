#pragma once

#include <filesystem>
#include <utility>

// Where this copy of the program keeps its option file, cfg.ini.
struct OptionFileLocation {
    // A copy that stands on its own keeps the file beside itself. On Linux, a copy installed in a
    // bin/ folder whose ../share/applications/ holds its desktop entry keeps it in the user's
    // configuration folder instead: wherever the tree lies, and whoever runs it, the program
    // folder is no place for one user's settings.
    static OptionFileLocation forExecutable(const std::filesystem::path& executable);

    OptionFileLocation(std::filesystem::path file, bool makesFolder = false)
        : file(std::move(file)), makesFolder(makesFolder) {}

    std::filesystem::path file;
    // The folder need not exist yet: the first save makes it, private to the user.
    bool makesFolder;
};
