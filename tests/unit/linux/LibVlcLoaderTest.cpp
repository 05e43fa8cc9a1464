// A libvlc.so.5 beside the program that was cut short (an interrupted copy or download) is passed
// over like any library that does not load, and the search goes on to the system's libvlc:
// dlopen of such a file raised SIGBUS and ended the program.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "../FileBytes.h"
#include "../TempFolder.h"
#include "platform/LibVlcLoader.h"

namespace {

TEST(LibVlcLoaderOnLinux, CutLibraryBesideTheProgramIsPassedOverForTheSystems) {
    const std::string whole = readBytes(SYSTEM_LIBVLC);
    ASSERT_GT(whole.size(), 8192u) << SYSTEM_LIBVLC << " is missing: install libvlc5";
    const struct {
        const char* where;
        std::size_t size;
    } cuts[] = {
        {"after the headers", 1024},
        {"halfway", whole.size() / 2},
        {"4 KiB short", whole.size() - 4096},
    };
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.where);
        TempFolder executableFolder;
        const auto beside = executableFolder / "libvlc.so.5";
        writeBytes(beside, whole.substr(0, cut.size));

        void* library = LibVlcLoader::load(executableFolder.path());
        ASSERT_NE(library, nullptr);
        Dl_info loaded{};
        ASSERT_NE(dladdr(LibVlcLoader::symbol(library, "libvlc_new"), &loaded), 0);
        EXPECT_NE(std::string(loaded.dli_fname), beside.string());
    }
}

}  // namespace
