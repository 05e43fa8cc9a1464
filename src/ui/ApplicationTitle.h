#pragma once

#include <filesystem>
#include <string>

class ApplicationTitle {
public:
    // The executable's file name cut at its first "." with everything after the first character
    // in lower case: "Cast.Tool.exe" gives "Cast", "SCREEN.EXE" gives "Screen".
    static std::u16string fromExecutable(const std::filesystem::path& executable);
};
