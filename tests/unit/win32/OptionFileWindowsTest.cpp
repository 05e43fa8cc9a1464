// What loading the option file means on Windows: only a disk file of sensible size is read, and
// nothing in the file's place can keep the start waiting.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "../FileBytes.h"
#include "../ReturnsWithoutHelp.h"
#include "../TempFolder.h"
#include "options/OptionFile.h"
#include "options/OptionList.h"
#include "platform/FileStore.h"

namespace {

// Compared whole, so that a failure does not print megabytes.
bool isDefaults(const std::u16string& text) { return text == OptionList::defaults().text(); }

TEST(OptionFileLoadOnWindows, OnlyADiskFileWithinTheLimitIsRead) {
    TempFolder folder;
    writeBytes(folder / "huge.ini", "");
    std::filesystem::resize_file(folder / "huge.ini", FileStore::kMaxFileBytes + 1);
    const std::string atTheLimit(FileStore::kMaxFileBytes, 'a');
    writeBytes(folder / "limit.ini", atTheLimit);

    EXPECT_TRUE(isDefaults(OptionFile::load(folder / "huge.ini")));
    EXPECT_TRUE(OptionFile::load(folder / "limit.ini") ==
                std::u16string(atTheLimit.begin(), atTheLimit.end()));
    EXPECT_TRUE(isDefaults(OptionFile::load(L"\\\\.\\NUL")));
}

TEST(OptionFileLoadOnWindows, ANamedPipeIsNotReadNorWaitedFor) {
    const std::wstring name =
        L"\\\\.\\pipe\\bfdeskcast-test-" + std::to_wstring(GetCurrentProcessId());
    const HANDLE server = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND,
                                           PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE) << GetLastError();

    std::u16string fromPipe;
    // Should the load wait for data, the server sends some after a while.
    const bool withoutHelp =
        returnsWithoutHelp([&] { fromPipe = OptionFile::load(name); },
                           [&] {
                               DWORD written = 0;
                               WriteFile(server, "from a writer", 13, &written, nullptr);
                               DisconnectNamedPipe(server);
                           });
    CloseHandle(server);
    EXPECT_TRUE(withoutHelp) << "reading a pipe must not wait for a writer";
    EXPECT_TRUE(isDefaults(fromPipe));
}

}  // namespace
