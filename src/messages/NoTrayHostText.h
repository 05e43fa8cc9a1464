#pragma once

#include <filesystem>
#include <string>

namespace NoTrayHostText {

// What the program says when the desktop shows no notification area: that the icon will come
// when one starts, and how to end the program meanwhile. `executable` is the running program,
// named as pkill matches it.
std::string forExecutable(const std::filesystem::path& executable);

}  // namespace NoTrayHostText
