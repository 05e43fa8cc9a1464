// What saving the option file means on Linux: the system's wording in the refusal, a failed
// write that leaves the old file whole, and the file's own permissions and links kept.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../FileBytes.h"
#include "../TempFolder.h"
#include "app/UserError.h"
#include "options/OptionFile.h"
#include "options/OptionList.h"

namespace {

std::string saveError(const std::filesystem::path& file, const std::u16string& text) {
    try {
        OptionFile::save(file, text);
    } catch (const UserError& error) {
        return error.what();
    }
    return "saved";
}

std::size_t entriesIn(const std::filesystem::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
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
                  "Cannot create file \"" + c.file.string() + "\". " + c.reason);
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

    EXPECT_EQ(error, "Stream write error");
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

TEST(OptionFileSaveOnLinux, NewFileIsReadableByOthers) {
    TempFolder folder;
    const mode_t previous = umask(0022);
    OptionFile::save(folder / "cfg.ini", u"new");
    umask(previous);
    struct stat info {};
    ASSERT_EQ(stat((folder / "cfg.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u) << "not the temporary file's private mode";
}

TEST(OptionFileSaveOnLinux, CharacterOutsideTheBasicPlaneIsOneQuestionMark) {
    TempFolder folder;
    OptionFile::save(folder / "cfg.ini", u"a\U0001F600b");
    EXPECT_EQ(readBytes(folder / "cfg.ini"), "a?b");
}

}  // namespace
