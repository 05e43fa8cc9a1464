#pragma once

#include <cstdlib>
#include <filesystem>

// Where the build put the recording libvlc doubles. A run elsewhere (a copied build, Wine) can
// point the tests at them with environment variables of the same names.
inline std::filesystem::path builtPath(const char* variable, const char* builtIn) {
    const char* value = std::getenv(variable);
    return std::filesystem::u8path(value && *value ? value : builtIn);
}

#define TEST_PATH(name) builtPath(#name, name)
