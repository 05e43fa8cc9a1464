#include "platform/InstanceMarker.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/Messages.h"
#include "platform/UserFolders.h"

// The marker is an exclusive lock on a file in a folder only this user can write: the user's
// runtime folder, or else a folder of our own under the user's state folder, never a name in a
// shared folder that another user could take first. The kernel drops the lock when the process
// ends, also on a crash or kill -9. The name carries the X display, which stands for the login
// session of a desktop program.
namespace {

// Why the last create() failed, in the user's words; empty when it did not.
std::string failureReason;

std::string inQuotes(const std::string& path) { return "\"" + path + "\""; }

// Why `folder` cannot hold the marker; empty when it can.
std::string privateFolderProblem(const std::string& folder) {
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0) return inQuotes(folder) + ": " + std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return inQuotes(folder) + " " + Messages::kMarkerNotAFolder;
    if (info.st_uid != getuid()) return inQuotes(folder) + " " + Messages::kMarkerOtherOwner;
    if ((info.st_mode & 0077) != 0) return inQuotes(folder) + " " + Messages::kMarkerOpenToOthers;
    return "";
}

// $XDG_STATE_HOME/bfdeskcast, by default ~/.local/state/bfdeskcast; empty with `problem` said.
std::string stateFolder(std::string& problem) {
    const std::string base = UserFolders::stateHome();
    if (base.empty()) {
        problem = Messages::kMarkerNoHome;
        return "";
    }
    std::error_code error;
    std::filesystem::create_directories(base, error);
    if (error) {
        problem = inQuotes(base) + " " + Messages::kMarkerCannotMake + ": " + error.message();
        return "";
    }
    const std::string folder = base + "/bfdeskcast";
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        problem =
            inQuotes(folder) + " " + Messages::kMarkerCannotMake + ": " + std::strerror(errno);
        return "";
    }
    problem = privateFolderProblem(folder);
    return problem.empty() ? folder : "";
}

std::string runtimeFolder(std::string& problem) {
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    if (!value || !*value) {
        problem = Messages::kMarkerRuntimeUnset;
    } else if (value[0] != '/') {
        problem = Messages::kMarkerRuntimeRelative;
    } else {
        problem = privateFolderProblem(value);
    }
    return problem.empty() ? value : "";
}

std::string markerFolder() {
    std::string runtimeProblem, stateProblem;
    if (std::string runtime = runtimeFolder(runtimeProblem); !runtime.empty()) return runtime;
    if (std::string state = stateFolder(stateProblem); !state.empty()) return state;
    failureReason =
        std::string(Messages::kMarkerNoFolder) + " " + runtimeProblem + "; " + stateProblem + ".";
    return "";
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
    failureReason.clear();
    const std::string folder = markerFolder();
    if (folder.empty()) return Result::Failed;
    const std::string path = folder + "/Brightfold Deskcast " + sessionName() + ".lock";
    // Held open until the process ends: the lock is the marker.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat info {};
    if (fd < 0 && errno != EISDIR && errno != ELOOP) {
        failureReason = std::string(Messages::kMarkerCannotOpen) + " " + inQuotes(path) + ": " +
                        std::strerror(errno) + ".";
        return Result::Failed;
    }
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0) close(fd);
        failureReason = inQuotes(path) + " " + Messages::kMarkerNotAFile + ".";
        return Result::Failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK) return Result::AlreadyExists;
        failureReason = std::string(Messages::kMarkerCannotLock) + " " + inQuotes(path) + ": " +
                        std::strerror(error) + ".";
        return Result::Failed;
    }
    return Result::Created;
}

std::string InstanceMarker::failureText() {
    std::string text = Messages::kMemoryError;
    if (!failureReason.empty()) text += "\n\n" + failureReason;
    return text;
}
