#include "messages/Messages.h"
#include "platform/LibVlcLoader.h"

#include <windows.h>
#include <cwchar>
#include <optional>
#include <string>

#include "messages/UserError.h"

namespace {

const wchar_t kLibraryName[] = L"libvlc.dll";

// Windows looks for libvlc.dll's own dependency, libvlccore.dll, beside the executable, in the
// system folders and in the current directory, but not beside libvlc.dll: the folder that holds
// it is made current while it loads. libvlccore finds the plugins beside itself.
HMODULE loadFromFolder(const std::filesystem::path& folder, DWORD& error) {
    std::wstring previous(GetCurrentDirectoryW(0, nullptr), L'\0');
    previous.resize(GetCurrentDirectoryW(static_cast<DWORD>(previous.size()), previous.data()));
    SetCurrentDirectoryW(folder.c_str());
    const HMODULE library = LoadLibraryW((folder / kLibraryName).c_str());
    error = GetLastError();
    SetCurrentDirectoryW(previous.c_str());
    return library;
}

// The folder a VLC installation recorded, if any; the key is only read, never created.
std::optional<std::filesystem::path> registeredInstallFolder() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\VideoLAN\\VLC", 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    DWORD type = 0;
    DWORD size = 0;
    std::wstring folder;
    if (RegQueryValueExW(key, L"InstallDir", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        folder.resize(size / sizeof(wchar_t));
        if (RegQueryValueExW(key, L"InstallDir", nullptr, nullptr,
                             reinterpret_cast<BYTE*>(folder.data()), &size) != ERROR_SUCCESS) {
            folder.clear();
        }
        // The stored string may or may not carry its terminating null.
        folder.resize(std::wcslen(folder.c_str()));
    }
    RegCloseKey(key);
    if (folder.empty()) return std::nullopt;
    return std::filesystem::path(folder);
}

}  // namespace

void* LibVlcLoader::load(const std::filesystem::path& executableFolder) {
    DWORD error = 0;
    HMODULE library = loadFromFolder(executableFolder, error);
    if (!library) {
        if (const auto installed = registeredInstallFolder()) {
            library = loadFromFolder(*installed, error);
        } else {
            library = LoadLibraryW(kLibraryName);
            error = GetLastError();
        }
    }
    if (!library) {
        throw UserError(
            Messages::libraryNotFound("libvlc.dll", "GetLastError()", std::to_string(error)));
    }
    return reinterpret_cast<void*>(library);
}

void* LibVlcLoader::symbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}
