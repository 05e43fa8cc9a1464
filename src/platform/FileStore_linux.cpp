#include "platform/FileStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <utility>

namespace {

FileError failure(FileError::Stage stage, int error) {
    return FileError(stage, std::strerror(error));
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Creates a file of a new name beside `path`, as any new file of the user is created: mode 0666
// less the umask (or the folder's default ACL). mkstemp's fixed 0600 would leave a new cfg.ini
// private even where the user's umask shares new files.
Descriptor createBeside(const std::string& path, std::string& created) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        created = path + ".";
        for (int i = 0; i < 6; ++i) created += kLetters[entropy() % (sizeof kLetters - 1)];
        const int fd =
            open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return Descriptor(fd);
    }
    return Descriptor(-1);
}

}  // namespace

std::string FileStore::readAll(const std::filesystem::path& file) {
    // Non-blocking, so that a FIFO in the file's place cannot hold the start waiting for a writer.
    Descriptor fd(open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) throw failure(FileError::Stage::Open, errno);
    struct stat info {};
    if (fstat(fd.get(), &info) != 0) throw failure(FileError::Stage::Open, errno);
    if (S_ISDIR(info.st_mode)) throw failure(FileError::Stage::Open, EISDIR);
    if (!S_ISREG(info.st_mode)) throw failure(FileError::Stage::Open, EINVAL);
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxFileBytes) {
        throw failure(FileError::Stage::Open, EFBIG);
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        // Asking for one byte past the limit is enough to see a file that grew meanwhile.
        const std::size_t wanted = std::min(sizeof buffer, kMaxFileBytes + 1 - bytes.size());
        const ssize_t got = read(fd.get(), buffer, wanted);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw failure(FileError::Stage::Open, errno);
        if (got == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
        if (bytes.size() > kMaxFileBytes) throw failure(FileError::Stage::Open, EFBIG);
    }
}

void FileStore::replace(const std::filesystem::path& file, std::string_view bytes) {
    // Write through a link to the file it names, and keep that file's permissions.
    std::error_code ignored;
    const auto target = std::filesystem::is_symlink(file, ignored)
                            ? std::filesystem::canonical(file, ignored)
                            : file;
    const auto& path = target.empty() ? file : target;

    std::optional<mode_t> keptMode;
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) throw failure(FileError::Stage::Create, EISDIR);
        if (access(path.c_str(), W_OK) != 0) throw failure(FileError::Stage::Create, errno);
        // Root may write anything; a file without write permission is still refused.
        if ((existing.st_mode & 0222) == 0) throw failure(FileError::Stage::Create, EACCES);
        keptMode = existing.st_mode & 07777;
    } else if (errno != ENOENT) {
        throw failure(FileError::Stage::Create, errno);
    }

    std::string temporary;
    Descriptor fd(createBeside(path.string(), temporary));
    if (fd.get() < 0) throw failure(FileError::Stage::Create, errno);
    const bool written = (!keptMode || fchmod(fd.get(), *keptMode) == 0) &&
                         writeAll(fd.get(), bytes) && fsync(fd.get()) == 0 &&
                         close(fd.release()) == 0;
    if (!written) {
        const int error = errno;
        unlink(temporary.c_str());
        throw failure(FileError::Stage::Write, error);
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        throw failure(FileError::Stage::Create, error);
    }
}

void FileStore::makeFolders(const std::filesystem::path& folder) {
    std::filesystem::path made;
    for (const auto& part : folder) {
        made /= part;
        if (mkdir(made.c_str(), 0700) == 0) continue;
        if (errno != EEXIST) throw failure(FileError::Stage::Create, errno);
        struct stat existing {};
        if (stat(made.c_str(), &existing) != 0) throw failure(FileError::Stage::Create, errno);
        if (!S_ISDIR(existing.st_mode)) throw failure(FileError::Stage::Create, ENOTDIR);
    }
}
