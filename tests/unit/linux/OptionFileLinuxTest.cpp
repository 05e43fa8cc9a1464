// What the option file means on Linux: only a regular file of sensible size is read; a save
// refusal carries the system's wording, a failed write leaves the old file whole, the file's own
// permissions and links are kept, and a new file gets the user's umask.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "../FileBytes.h"
#include "../ReturnsWithoutHelp.h"
#include "../TempFolder.h"
#include "messages/UserError.h"
#include "options/OptionFile.h"
#include "options/OptionList.h"
#include "platform/FileStore.h"

namespace {

std::string saveError(const std::filesystem::path& file, const std::u16string& text) {
    try {
        OptionFile::save(file, text);
    } catch (const UserError& error) {
        return error.what();
    }
    return "saved";
}

std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
    return text;
}

std::size_t entriesIn(const std::filesystem::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

TEST(OptionFileLoadOnLinux, OnlyARegularFileWithinTheLimitIsRead) {
    TempFolder folder;
    ASSERT_EQ(mkfifo((folder / "fifo.ini").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", folder / "zero.ini");
    std::filesystem::create_symlink("/dev/urandom", folder / "urandom.ini");
    std::filesystem::resize_file((writeBytes(folder / "huge.ini", ""), folder / "huge.ini"),
                                 FileStore::kMaxFileBytes + 1);
    const std::string atTheLimit(FileStore::kMaxFileBytes, 'a');
    writeBytes(folder / "limit.ini", atTheLimit);
    // Texts the editor takes seconds to hold: a line of 1 MiB, a million short lines.
    writeBytes(folder / "long-line.ini", std::string(1024 * 1024, 'x'));
    std::string shortLines;
    for (int i = 0; i < 1000000; ++i) shortLines += "//\r\n";
    writeBytes(folder / "short-lines.ini", shortLines);

    std::u16string fromFifo;
    // Should the load wait for a writer on the FIFO, one comes after a while.
    EXPECT_TRUE(returnsWithoutHelp([&] { fromFifo = OptionFile::load(folder / "fifo.ini"); },
                                   [&] { std::ofstream(folder / "fifo.ini") << "from a writer"; }))
        << "opening a FIFO must not wait for a writer";
    EXPECT_EQ(fromFifo, OptionList::defaults().text());

    for (const char* name :
         {"zero.ini", "urandom.ini", "huge.ini", "long-line.ini", "short-lines.ini"}) {
        SCOPED_TRACE(name);
        // Compared whole, so that a failure does not print megabytes.
        EXPECT_TRUE(OptionFile::load(folder / name) == OptionList::defaults().text());
    }
    EXPECT_TRUE(OptionFile::load(folder / "limit.ini") ==
                std::u16string(atTheLimit.begin(), atTheLimit.end()));
}

// In a user and mount namespace of its own, the child saves into a folder mounted read-only and
// reports the refusal's text.
std::string saveErrorOnReadOnlyMount(const std::filesystem::path& folder) {
    int report[2];
    if (pipe(report) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        const std::string uid = std::to_string(getuid()), gid = std::to_string(getgid());
        std::string message = "no namespace";
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
            const char* at = folder.c_str();
            message =
                mount(at, at, nullptr, MS_BIND, nullptr) == 0 &&
                        mount(nullptr, at, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0
                    ? saveError(folder / "cfg.ini", u"new")
                    : "no read-only mount";
        }
        [[maybe_unused]] ssize_t ignored = write(report[1], message.data(), message.size());
        _exit(0);
    }
    close(report[1]);
    std::string message;
    char buffer[512];
    for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, got);
    close(report[0]);
    waitpid(child, nullptr, 0);
    return message;
}

TEST(OptionFileSaveOnLinux, RefusalOnAReadOnlyMountSaysSo) {
    TempFolder folder;
    writeBytes(folder / "cfg.ini", "old");
    EXPECT_EQ(
        saveErrorOnReadOnlyMount(folder.path()),
        "Cannot create file \"" + (folder / "cfg.ini").string() + "\". Read-only file system.");
    EXPECT_EQ(readBytes(folder / "cfg.ini"), "old");
}

// These hold for root too, which may write into any folder and any file with a write bit.
TEST(OptionFileSaveOnLinux, RefusalCarriesTheSystemsReason) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "folder.ini");
    writeBytes(folder / "readonly.ini", "old");
    chmod((folder / "readonly.ini").c_str(), 0444);

    const struct {
        std::filesystem::path file;
        const char* reason;
    } cases[] = {
        {folder / "missing" / "cfg.ini", "No such file or directory"},
        {folder / "folder.ini", "Is a directory"},
        {folder / "readonly.ini", "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(saveError(c.file, u"new"),
                  "Cannot create file \"" + c.file.string() + "\". " + c.reason + ".");
    }
    EXPECT_EQ(readBytes(folder / "readonly.ini"), "old");
    EXPECT_EQ(entriesIn(folder.path()), 2u);
}

TEST(OptionFileSaveOnLinux, FailedWriteLeavesTheOldFileWholeAndNoTemporary) {
    TempFolder folder;
    const auto file = folder / "cfg.ini";
    writeBytes(file, "old\r\n");

    // A file size limit makes the write itself fail, whoever runs the test.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit small{100, limit.rlim_max};
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string error = saveError(file, OptionList::defaults().text());
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(error, "Stream write error.");
    EXPECT_EQ(readBytes(file), "old\r\n");
    EXPECT_EQ(entriesIn(folder.path()), 1u);
}

TEST(OptionFileSaveOnLinux, ReplacedFileKeepsItsPermissionsAndItsLink) {
    TempFolder folder;
    const auto real = folder / "real.ini";
    const auto link = folder / "cfg.ini";
    writeBytes(real, "old");
    chmod(real.c_str(), 0600);
    std::filesystem::create_symlink(real, link);

    OptionFile::save(link, u"new");

    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readBytes(real), "new");
    struct stat info {};
    ASSERT_EQ(stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(entriesIn(folder.path()), 2u);
}

// A new file gets the mode of any new file the user makes; one that exists keeps its own.
TEST(OptionFileSaveOnLinux, NewFileFollowsTheUmaskAndAnExistingFileKeepsItsMode) {
    const struct {
        mode_t umask;
        std::optional<mode_t> existing;
        mode_t mode;
    } cases[] = {
        {0077, std::nullopt, 0600}, {0022, std::nullopt, 0644}, {0002, std::nullopt, 0664},
        {0077, 0664, 0664},         {0022, 0600, 0600},         {0000, 0640, 0640},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("umask " + octal(c.umask) + ", existing file " +
                     (c.existing ? octal(*c.existing) : "none"));
        TempFolder folder;
        const auto file = folder / "cfg.ini";
        if (c.existing) {
            writeBytes(file, "old");
            ASSERT_EQ(chmod(file.c_str(), *c.existing), 0);
        }
        const mode_t previous = umask(c.umask);
        const std::string error = saveError(file, u"new");
        umask(previous);
        ASSERT_EQ(error, "saved");
        struct stat info {};
        ASSERT_EQ(stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        EXPECT_EQ(entriesIn(folder.path()), 1u);
    }
}

TEST(OptionFileSaveOnLinux, CharacterOutsideTheBasicPlaneIsOneQuestionMark) {
    TempFolder folder;
    OptionFile::save(folder / "cfg.ini", u"a\U0001F600b");
    EXPECT_EQ(readBytes(folder / "cfg.ini"), "a?b");
}

}  // namespace
