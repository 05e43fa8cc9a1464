#pragma once

#include <filesystem>

class ExecutablePath {
public:
    // The running executable as the operating system reports it; the command line and the
    // current directory play no part.
    static std::filesystem::path get();
};
