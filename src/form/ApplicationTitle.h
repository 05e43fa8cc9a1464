#pragma once

#include <filesystem>
#include <string>

namespace ApplicationTitle {

// The executable's file name cut at its first "." with everything after the first character
// in lower case: "Cast.Tool.exe" gives "Cast", "SCREEN.EXE" gives "Screen".
std::u16string fromExecutable(const std::filesystem::path& executable);

}  // namespace ApplicationTitle
