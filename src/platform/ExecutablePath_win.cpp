#include "platform/ExecutablePath.h"

#include <windows.h>
#include <string>

std::filesystem::path ExecutablePath::get() {
    // A path longer than the buffer comes back cut and with the buffer full; grow and ask again.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}
