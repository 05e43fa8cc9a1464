// A start with no libvlc anywhere. Built as a program of its own, because it only means something
// where the system's libvlc is out of reach; CTest runs it that way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FakeWindowSystem.h"
#include "FileBytes.h"
#include "RecordingLibVlc.h"
#include "ScreenCaptureOnly.h"
#include "TempFolder.h"
#include "TestPaths.h"
#include "form/DeskcastForm.h"
#include "messages/Messages.h"
#include "messages/UserError.h"
#include "platform/LibVlcLoader.h"
#include "stream/TPasLibVlc.h"

namespace {

#ifdef _WIN32
// The start of the loader's message; the system's own text follows the "= ".
const std::string kReason = "Library not found libvlc.dll, GetLastError() = ";
#else
const std::string kReason = "Library not found libvlc.so.5, dlerror() = ";
#endif

#ifndef _WIN32
// First: once a test has loaded a libvlc, the bare name finds that one.
TEST(WithoutLibVlc, ALibraryBesideTheProgramThatDoesNotLoadIsNamedWithItsFault) {
    // More than 4096 bytes, so a cut at 1024 keeps the file's start but loses the rest of it.
    const std::string library = readBytes(TEST_PATH(RECORDING_LIBVLC_FILE));
    ASSERT_GT(library.size(), 4096u);
    const struct {
        const char* name;
        std::string bytes;
        std::string fault;  // empty: dlopen's own words
    } cases[] = {
        {"not a shared object", "not a shared object", ""},
        {"cut after its headers", library.substr(0, 1024), Messages::kLibraryCutShort},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder executableFolder;
        const auto broken = executableFolder / "libvlc.so.5";
        writeBytes(broken, c.bytes);
        // The broken file sits beside the program, so the message must name its path and its
        // fault, then "; " and the reason from the system's own search.
        try {
            LibVlcLoader::load(executableFolder.path());
            ADD_FAILURE() << "loaded";
        } catch (const UserError& error) {
            const std::string message = error.what();
            const std::string besideReason = kReason + broken.string() + ": " + c.fault;
            EXPECT_EQ(message.substr(0, besideReason.size()), besideReason) << message;
            // The search starts after the part about the file beside the program, so a "; " inside
            // the path or the fault cannot be mistaken for it.
            const auto systemReason = message.find("; ", besideReason.size());
            ASSERT_NE(systemReason, std::string::npos) << message;
            EXPECT_GT(message.size(), systemReason + 2)
                << "the system's search follows: " << message;
        }
    }
}
#endif

TEST(WithoutLibVlc, ClickShowsTheReasonAndALaterClickUsesANewlyInstalledLibrary) {
    TempFolder executableFolder;
    // Precondition: with an empty folder the load must fail; otherwise the rest of this test
    // proves nothing.
    ASSERT_THROW(LibVlcLoader::load(executableFolder.path()), UserError)
        << "a libvlc is within reach: run this test where the system's libvlc is hidden";

    FakeWindowSystem view;
    TPasLibVlc library(executableFolder.path());
    DeskcastForm form(library, view, view, executableFolder / "cfg.ini", screenCaptureOnly());
    view.editor = u":screen-fps=6\r\n";

    // The first click fails to load libvlc, so the only note is the box, with the reason closed by
    // a period.
    form.TrayIcon1Click();
    auto notes = view.timeline();
    ASSERT_EQ(notes.size(), 1u) << "only the error box: the icon keeps its picture and hint";
    const std::string box = "error box " + kReason;
    EXPECT_EQ(notes[0].substr(0, box.size()), box);
    EXPECT_GT(notes[0].size(), box.size() + 1) << "the system's reason follows";
    EXPECT_EQ(notes[0].back(), '.') << "the error box ends the reason with a period";

    const auto installed = TEST_PATH(RECORDING_LIBVLC_FILE);
    // Copying the recording libvlc beside the program makes the second click load it, which shows
    // that a failed load is tried again on each click.
    std::filesystem::copy_file(installed, executableFolder / installed.filename().u8string());
    view.clear();
    form.TrayIcon1Click();
    EXPECT_EQ(view.timeline(), (std::vector<std::string>{"posted", "timer on", "picture 2",
                                                         "hint Stop BFDeskcast"}));

    // A fresh recorder over the same folder reads what the form's calls wrote: libvlc_new first
    // and play last.
    const auto calls = RecordingLibVlc(executableFolder.path()).calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "libvlc_new 0");
    EXPECT_EQ(calls.back(), "libvlc_media_player_play");
}

}  // namespace
