#include "platform/LibVlcLoader.h"

#include <dlfcn.h>
#include <unistd.h>
#include <string>

#include "app/UserError.h"
#include "stream/LibVlcApi.h"

namespace {
const char kLibraryName[] = "libvlc.so.5";
}

void* LibVlcLoader::load(const std::filesystem::path& executableFolder) {
    const std::string beside = (executableFolder / kLibraryName).string();
    if (void* library = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL)) return library;
    // A library put beside the program on purpose is named with its fault should nothing load.
    std::string besideReason;
    if (const char* reason = dlerror(); reason && access(beside.c_str(), F_OK) == 0) {
        besideReason = std::string(reason) + "; ";
    }
    if (void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL)) return library;
    const char* reason = dlerror();
    throw UserError(std::string("Library not found ") + kLibraryName +
                    ", dlerror() = " + besideReason + (reason ? reason : ""));
}

void* LibVlcLoader::symbol(void* library, const char* name) { return dlsym(library, name); }

void LibVlcLoader::setVideoWindow(const LibVlcApi& api, libvlc_media_player_t* player,
                                  std::uintptr_t window) {
    api.libvlc_media_player_set_xwindow(player, static_cast<std::uint32_t>(window));
}
