#include "platform/InstanceMarker.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The marker is an exclusive lock on a file in a folder only this user can write: the user's
// runtime folder, or a private folder of our own in /tmp. The kernel drops the lock when the
// process ends, also on a crash or kill -9. The name carries the X display, which stands for the
// login session of a desktop program.
namespace {

bool isPrivateFolder(const std::string& folder) {
    struct stat info {};
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == getuid() && (info.st_mode & 0077) == 0;
}

std::string markerFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && isPrivateFolder(runtime)) {
        return runtime;
    }
    const std::string fallback = "/tmp/bfdeskcast-" + std::to_string(getuid());
    mkdir(fallback.c_str(), 0700);
    return isPrivateFolder(fallback) ? fallback : std::string();
}

std::string sessionName() {
    const char* display = std::getenv("DISPLAY");
    std::string name = display ? display : "";
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    return name;
}

}  // namespace

InstanceMarker::Result InstanceMarker::create() {
    const std::string folder = markerFolder();
    if (folder.empty()) return Result::Failed;
    const std::string path = folder + "/Brightfold Deskcast " + sessionName() + ".lock";
    // Held open until the process ends: the lock is the marker.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return Result::Failed;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return Result::Failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return held ? Result::AlreadyExists : Result::Failed;
    }
    return Result::Created;
}
