#include "platform/InstanceMarker.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

// The marker is an exclusive lock on a file in a folder only this user can write: the user's
// runtime folder, or else a folder of our own under the user's state folder, never a name in a
// shared folder that another user could take first. The kernel drops the lock when the process
// ends, also on a crash or kill -9. The name carries the X display, which stands for the login
// session of a desktop program.
namespace {

bool isPrivateFolder(const std::string& folder) {
    struct stat info {};
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 0077) == 0;
}

std::string absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? value : "";
}

std::string homeFolder() {
    if (std::string home = absoluteVariable("HOME"); !home.empty()) return home;
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir && entry->pw_dir[0] == '/' ? entry->pw_dir : "";
}

// $XDG_STATE_HOME/bfdeskcast, by default ~/.local/state/bfdeskcast.
std::string stateFolder() {
    std::string base = absoluteVariable("XDG_STATE_HOME");
    if (base.empty()) {
        const std::string home = homeFolder();
        if (home.empty()) return "";
        base = home + "/.local/state";
    }
    std::error_code ignored;
    std::filesystem::create_directories(base, ignored);
    const std::string folder = base + "/bfdeskcast";
    mkdir(folder.c_str(), 0700);
    return isPrivateFolder(folder) ? folder : "";
}

std::string markerFolder() {
    if (const std::string runtime = absoluteVariable("XDG_RUNTIME_DIR");
        !runtime.empty() && isPrivateFolder(runtime)) {
        return runtime;
    }
    return stateFolder();
}

// One name per X server: "unix:0", ":0" and ":0.0" all reach display 0 of this machine, and the
// screen number does not make another session.
std::string sessionName() {
    const char* display = std::getenv("DISPLAY");
    std::string name = display ? display : "";
    if (const auto colon = name.rfind(':'); colon != std::string::npos) {
        std::string host = name.substr(0, colon);
        if (host == "unix") host.clear();
        const std::string number = name.substr(colon + 1, name.find('.', colon) - colon - 1);
        name = host + ":" + number;
    }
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
