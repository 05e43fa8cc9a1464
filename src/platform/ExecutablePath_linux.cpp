/*
 * Reads the /proc/self/exe link, which names the running executable.
 */
#include "platform/ExecutablePath.h"

std::filesystem::path ExecutablePath::get() {
    return std::filesystem::read_symlink("/proc/self/exe");
}
