#include "platform/LibVlcLoader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "messages/Messages.h"
#include "messages/UserError.h"

namespace {
const char kLibraryName[] = "libvlc.so.5";

// dlopen maps a library's segments where its program headers say they lie in the file; in a file
// cut short (an interrupted copy or download) the loader then touches pages past the end, and
// SIGBUS ends the program inside dlopen. Anything that is not a native ELF file, or is too short
// for an ELF header, dlopen refuses with a reason of its own.
bool isCutShort(const std::string& file) {
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    ElfW(Ehdr) header{};
    bool cut = false;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        pread(fd, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
        header.e_ident[EI_CLASS] == (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) &&
        header.e_phentsize == sizeof(ElfW(Phdr))) {
        const auto size = static_cast<std::uint64_t>(info.st_size);
        const std::uint64_t tableBytes = std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr));
        std::vector<ElfW(Phdr)> segments(header.e_phnum);
        cut = header.e_phoff > size || tableBytes > size - header.e_phoff ||
              pread(fd, segments.data(), tableBytes, static_cast<off_t>(header.e_phoff)) !=
                  static_cast<ssize_t>(tableBytes);
        for (const auto& segment : segments) {
            if (cut) break;
            cut = segment.p_offset > size || segment.p_filesz > size - segment.p_offset;
        }
    }
    close(fd);
    return cut;
}
}  // namespace

void* LibVlcLoader::load(const std::filesystem::path& executableFolder) {
    const std::string beside = (executableFolder / kLibraryName).string();
    // A library put beside the program on purpose is named with its fault should nothing load.
    std::string besideReason;
    if (isCutShort(beside)) {
        besideReason = beside + ": " + Messages::kLibraryCutShort + "; ";
    } else if (void* library = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        return library;
    } else if (const char* reason = dlerror(); reason && access(beside.c_str(), F_OK) == 0) {
        besideReason = std::string(reason) + "; ";
    }
    if (void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL)) return library;
    const char* reason = dlerror();
    throw UserError(Messages::libraryNotFound(kLibraryName, "dlerror()",
                                              besideReason + (reason ? reason : "")));
}

void* LibVlcLoader::symbol(void* library, const char* name) { return dlsym(library, name); }
