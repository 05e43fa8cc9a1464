#pragma once

#include <filesystem>

namespace ExecutablePath {

// The running executable as the operating system reports it; the command line and the
// current directory play no part.
std::filesystem::path get();

}  // namespace ExecutablePath
