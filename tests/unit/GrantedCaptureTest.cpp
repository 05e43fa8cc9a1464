// A broadcast whose capture the desktop must first grant (its screen sharing, which may ask the
// user): the icon shows it running from the click, the player starts once the capture is ready,
// and a refusal, a failure or the end of the sharing stops it with the desktop's reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeWindowSystem.h"
#include "RecordingLibVlc.h"
#include "TestPaths.h"
#include "capture/CaptureSource.h"
#include "form/DeskcastForm.h"
#include "stream/TPasLibVlc.h"

namespace {

using Lines = std::vector<std::string>;

// A capture that answers only when the test says so.
class GrantedCapture : public CaptureSource {
public:
    // Records the lines and the callbacks, then returns no media, so the form has to wait until
    // the test calls ready or failed on the stored callbacks.
    std::optional<Media> open(const std::vector<std::u16string>& optionLines,
                              Callbacks given) override {
        opened.push_back(optionLines);
        callbacks = std::move(given);
        return std::nullopt;
    }
    // Counted so that tests can check that each broadcast closes its capture exactly once.
    void close() override { ++closes; }

    // One entry per open, so its size shows how often the desktop has been asked.
    std::vector<std::vector<std::u16string>> opened;
    Callbacks callbacks;
    int closes = 0;
};

// The media that a grant hands over; kPlayed expects its location and each of its option lines to
// reach libvlc in this order.
const CaptureSource::Media kReady{u"imem://", {u":sout=#std{}", u":imem-cat=2"}, true};
// Every note of a granted start: the form's own media options around the capture's lines, the
// media set and then released, the video window attached, the error cleared, play, and then a
// posted task and the timer.
const Lines kPlayed{"libvlc_media_new_location imem://",
                    "libvlc_media_add_option no-video-title-show",
                    "libvlc_media_add_option no-video-on-top",
                    "libvlc_media_add_option overlay",
                    "libvlc_media_add_option :sout=#std{}",
                    "libvlc_media_add_option :imem-cat=2",
                    "libvlc_media_add_option deinterlace=0",
                    "libvlc_media_add_option deinterlace-mode=discard",
                    "libvlc_media_player_set_media",
                    "libvlc_media_release",
#ifdef _WIN32
                    "libvlc_media_player_set_hwnd",
#else
                    "libvlc_media_player_set_xwindow",
#endif
                    "libvlc_clearerr",
                    "libvlc_media_player_play",
                    "posted",
                    "timer on"};
// A click before any grant changes only the icon.
const Lines kStarted{"picture 2", "hint Stop BFDeskcast"};
const Lines kStopped{"timer off", "picture 1", "hint Play BFDeskcast"};
// Differs from kStopped by the player's stop call and a posted task, which appear only once the
// player has started.
const Lines kPlayerStopped{"timer off", "libvlc_media_player_stop", "posted", "picture 1",
                           "hint Play BFDeskcast"};

Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Returns the whole timeline when it is shorter than count, so a failing comparison prints
// everything instead of reading out of range.
Lines tail(const Lines& timeline, std::size_t count) {
    return count > timeline.size() ? timeline : Lines(timeline.end() - count, timeline.end());
}

class GrantedCaptureTest : public testing::Test {
protected:
    void SetUp() override {
        libVlc.playSucceeds();
        libVlc.setState(libvlc_NothingSpecial);
        // Only the :sout line reaches open (see the first test), so the comment line is dropped
        // before the capture sees the lines.
        view.editor = u"//comment\r\n:sout=#std{}";
        view.clear();
    }
    // Puts play back to success after a test that called failPlay.
    void TearDown() override { libVlc.playSucceeds(); }

    // The click, and the desktop's grant.
    void startAndGrant() {
        form->TrayIcon1Click();
        capture.callbacks.ready(kReady);
        // Runs the task that the start posted; clear then leaves only what follows the grant.
        view.runPosted();
        view.clear();
    }

    RecordingLibVlc libVlc{TEST_PATH(RECORDING_LIBVLC_DIR)};
    FakeWindowSystem view{&libVlc};
    TPasLibVlc library{TEST_PATH(RECORDING_LIBVLC_DIR)};
    GrantedCapture capture;
    // Every start gets this same capture, so opened and closes add up across starts within one
    // test.
    std::unique_ptr<DeskcastForm> form =
        std::make_unique<DeskcastForm>(library, view, view, OptionFileLocation("unused/cfg.ini"),
                                       [this]() -> CaptureSource& { return capture; });
};

TEST_F(GrantedCaptureTest, IconShowsTheStartAtOnceAndThePlayerStartsWhenTheCaptureIsReady) {
    form->TrayIcon1Click();
    EXPECT_EQ(view.timeline(), kStarted) << "no libvlc call before the grant";
    ASSERT_EQ(capture.opened.size(), 1u);
    EXPECT_EQ(capture.opened[0], std::vector<std::u16string>{u":sout=#std{}"});

    view.clear();
    capture.callbacks.ready(kReady);
    const auto timeline = view.timeline();
    EXPECT_EQ(tail(timeline, kPlayed.size()), kPlayed);

    view.clear();
    form->TrayIcon1Click();
    EXPECT_EQ(view.timeline(), kPlayerStopped);
    EXPECT_EQ(capture.closes, 1) << "the capture ends with the broadcast";
}

TEST_F(GrantedCaptureTest, ClickWhileTheDesktopAsksStopsAndALateGrantIsIgnored) {
    form->TrayIcon1Click();
    view.clear();
    // The second click comes while the desktop is still asking, before any grant.
    form->TrayIcon1Click();
    EXPECT_EQ(view.timeline(), kStopped);
    EXPECT_EQ(capture.closes, 1);

    view.clear();
    // The stored callbacks still belong to the closed start; neither of them may play or open a
    // box.
    capture.callbacks.ready(kReady);
    capture.callbacks.failed("late");
    EXPECT_EQ(view.timeline(), Lines{}) << "nothing plays, and no box";
}

TEST_F(GrantedCaptureTest, RefusalOrFailureBeforeOrAfterTheGrantStopsWithTheDesktopsReason) {
    for (const bool granted : {false, true}) {
        SCOPED_TRACE(granted ? "after the grant" : "before the grant");
        if (granted) {
            startAndGrant();
        } else {
            form->TrayIcon1Click();
            view.clear();
        }
        capture.callbacks.failed("The desktop did not allow it.");
        EXPECT_EQ(view.timeline(), (granted ? kPlayerStopped : kStopped) +
                                       Lines{"error box The desktop did not allow it."});
        // The next click asks the desktop again.
        view.clear();
        form->TrayIcon1Click();
        EXPECT_EQ(view.timeline(), kStarted);
        // Counts add up over both passes: the first pass opens twice (a click, then the click
        // after the failure); the second adds startAndGrant's open and the click after the
        // failure, so 4.
        EXPECT_EQ(capture.opened.size(), granted ? 4u : 2u);
        form->TrayIcon1Click();
        // Stops the broadcast that was just started, so the next pass begins idle.
        view.runPosted();
    }
}

TEST_F(GrantedCaptureTest, EventsOfAnEarlierBroadcastDoNotEndTheOneBeingGranted) {
    startAndGrant();
    form->TrayIcon1Click();
    // The first broadcast is stopped, and the second click then starts a new one that waits for
    // its grant.
    libVlc.setState(libvlc_Stopped);
    form->TrayIcon1Click();
    view.clear();
    // The stop of the first broadcast reaches the UI thread only now.
    libVlc.sendEvent(libvlc_MediaPlayerStopped);
    view.runPosted();
    // Gives the watch timer twenty ticks to react to the stale stop.
    view.ticks(20);
    const auto timeline = view.timeline();
    EXPECT_EQ(std::count(timeline.begin(), timeline.end(), "picture 1"), 0) << "still starting";
}

TEST_F(GrantedCaptureTest, PlayerThatCannotStartOnceGrantedPutsTheIconBackWithLibVlcsReason) {
    form->TrayIcon1Click();
    libVlc.failPlay("No active input");
    view.clear();
    // Play fails only after the grant; the player is stopped, the capture closed once, and
    // libvlc's reason ends the box.
    capture.callbacks.ready(kReady);
    EXPECT_EQ(
        tail(view.timeline(), kPlayerStopped.size() + 1),
        kPlayerStopped + Lines{"error box libvlc cannot start the broadcast: No active input."});
    EXPECT_EQ(capture.closes, 1);
}

}  // namespace
