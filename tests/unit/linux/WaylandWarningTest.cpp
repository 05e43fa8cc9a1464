// In a Wayland session libvlc's own capture sees only the windows of X11 programs. Where it is
// used all the same, the first start warns once per run, and the broadcast starts all the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "../FakeWindowSystem.h"
#include "../RecordingLibVlc.h"
#include "../TestPaths.h"
#include "ScopedVariable.h"
#include "capture/ScreenCapture.h"
#include "form/DeskcastForm.h"
#include "messages/Messages.h"
#include "platform/DesktopSession.h"
#include "stream/TPasLibVlc.h"

namespace {

const std::string kWarning = std::string("warning box ") + Messages::kWaylandCapture;

std::size_t positionOf(const std::vector<std::string>& timeline, const std::string& entry) {
    return std::find(timeline.begin(), timeline.end(), entry) - timeline.begin();
}

TEST(WaylandWarning, EitherVariableTellsAWaylandSession) {
    const struct {
        std::optional<std::string> sessionType;
        std::optional<std::string> waylandDisplay;
        bool wayland;
    } cases[] = {
        {"wayland", std::nullopt, true},
        {"x11", "wayland-0", true},
        {std::nullopt, "wayland-1", true},
        {"x11", std::nullopt, false},
        {"tty", "", false},
        {std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sessionType.value_or("(unset)") + " " +
                     c.waylandDisplay.value_or("(unset)"));
        const ScopedVariable sessionType("XDG_SESSION_TYPE", c.sessionType);
        const ScopedVariable waylandDisplay("WAYLAND_DISPLAY", c.waylandDisplay);
        EXPECT_EQ(DesktopSession::isWayland(), c.wayland);
    }
}

// The form on the recording libvlc, with libvlc's capture, which sees the whole desktop or not.
struct FormWithScreenCapture {
    explicit FormWithScreenCapture(bool wholeDesktop) : screen(wholeDesktop) {
        libVlc.setState(libvlc_NothingSpecial);
        view.clear();
    }

    RecordingLibVlc libVlc{TEST_PATH(RECORDING_LIBVLC_DIR)};
    FakeWindowSystem view{&libVlc};
    TPasLibVlc library{TEST_PATH(RECORDING_LIBVLC_DIR)};
    ScreenCapture screen;
    DeskcastForm form{library, view, view, OptionFileLocation("unused/cfg.ini"),
                      [this]() -> CaptureSource& { return screen; }};
};

TEST(WaylandWarning, APartialCaptureWarnsOnceBeforeItsFirstStartAndStartsAllTheSame) {
    for (const bool wholeDesktop : {false, true}) {
        SCOPED_TRACE(wholeDesktop);
        FormWithScreenCapture with(wholeDesktop);
        auto& view = with.view;
        auto& form = with.form;

        form.TrayIcon1Click();
        auto timeline = view.timeline();
        const std::size_t play = positionOf(timeline, "libvlc_media_player_play");
        ASSERT_LT(play, timeline.size()) << "the broadcast was not started";
        EXPECT_EQ(timeline.back(), "hint Stop BFDeskcast");
        EXPECT_EQ(positionOf(timeline, kWarning), wholeDesktop ? timeline.size() : 0u)
            << "the warning comes before the start";

        // Stopped and started again: no second warning in the same run.
        form.TrayIcon1Click();
        view.clear();
        form.TrayIcon1Click();
        timeline = view.timeline();
        EXPECT_EQ(positionOf(timeline, kWarning), timeline.size());
        EXPECT_LT(positionOf(timeline, "libvlc_media_player_play"), timeline.size());
    }
}

// A window system shows one box of a kind at a time, each taking the place of the last: the
// second warning of a start repeats the first.
TEST(WaylandWarning, APartialCaptureAndCutLinesWarnOfBothInTheLastBox) {
    FormWithScreenCapture with(false);
    auto& view = with.view;
    auto& form = with.form;
    view.editor = std::u16string(4097, u'x');
    const std::string cutLines =
        "The broadcast runs, but libvlc was given only the first 4096 characters of these option "
        "lines, which are longer:\nline 1: " +
        std::string(40, 'x') + "...";

    form.TrayIcon1Click();
    auto timeline = view.timeline();
    EXPECT_EQ(positionOf(timeline, kWarning), 0u);
    EXPECT_LT(positionOf(timeline, kWarning + "\n\n" + cutLines), timeline.size());

    form.TrayIcon1Click();
    view.clear();
    form.TrayIcon1Click();
    timeline = view.timeline();
    EXPECT_LT(positionOf(timeline, "warning box " + cutLines), timeline.size())
        << "the next start warns of its own cut lines only";
}

}  // namespace
