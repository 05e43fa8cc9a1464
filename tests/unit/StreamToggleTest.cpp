// The tray toggle and the player, down to the libvlc calls, against the recording libvlc double.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FakeWindowSystem.h"
#include "RecordingLibVlc.h"
#include "ScreenCaptureOnly.h"
#include "TempFolder.h"
#include "TestPaths.h"
#include "form/DeskcastForm.h"
#include "stream/TPasLibVlc.h"
#include "stream/TPasLibVlcPlayer.h"

namespace {

using Lines = std::vector<std::string>;

#ifdef _WIN32
// The call that hands libvlc its video window differs by platform, and every expected play
// sequence contains it.
const char kSetWindow[] = "libvlc_media_player_set_hwnd";
#else
const char kSetWindow[] = "libvlc_media_player_set_xwindow";
#endif

// Concatenates two call lists so that an expected timeline can be written as a sum of its phases.
Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One call for each event type number from 256 to 273, 18 in all, in ascending order, matching how
// the player attaches and detaches them.
Lines eventCalls(const char* function) {
    Lines calls;
    for (int type = 256; type <= 273; ++type)
        calls.push_back(function + (" " + std::to_string(type)));
    return calls;
}

// The calls of the first click, in order: instance, log callback, player, mouse and key input,
// event manager, the 18 attachments, then unmuted audio at volume 50.
Lines creationCalls() {
    return Lines{"libvlc_new 0",
                 "libvlc_log_set",
                 "libvlc_media_player_new",
                 "libvlc_video_set_mouse_input 1",
                 "libvlc_video_set_key_input 1",
                 "libvlc_media_player_event_manager"} +
           eventCalls("libvlc_event_attach") +
           Lines{"libvlc_audio_set_mute 0", "libvlc_audio_set_volume 50"};
}

// One play: the media with the player's own options around `options`, handed over and played;
// the double reports playing at once.
Lines playCalls(const std::string& media, const Lines& options) {
    // Three fixed options come before the editor's lines and two deinterlace options come after.
    // The media is released right after it is set on the player, and "posted" is the event passed
    // on to the window system.
    Lines calls{media, "libvlc_media_add_option no-video-title-show",
                "libvlc_media_add_option no-video-on-top", "libvlc_media_add_option overlay"};
    for (const auto& option : options) calls.push_back("libvlc_media_add_option " + option);
    return calls + Lines{"libvlc_media_add_option deinterlace=0",
                         "libvlc_media_add_option deinterlace-mode=discard",
                         "libvlc_media_player_set_media",
                         "libvlc_media_release",
                         kSetWindow,
                         "libvlc_clearerr",
                         "libvlc_media_player_play",
                         "posted"};
}

Lines screenCalls(const Lines& options) {
    return playCalls("libvlc_media_new_location screen://", options);
}

// The first start of a broadcast, while none is watched.
const Lines kWatchedAndStarted{"timer on", "picture 2", "hint Stop BFDeskcast"};
const Lines kStopped{"picture 1", "hint Play BFDeskcast"};

class StreamToggle : public testing::Test {
protected:
    // Each test starts with the double reporting no particular state and an empty timeline, so it
    // sees only its own calls.
    void SetUp() override {
        libVlc.setState(libvlc_NothingSpecial);
        view.clear();
    }

    // Members are built in order, so the recording hold and the view exist before the library and
    // form that use them. Library and form are unique_ptr so that teardown tests can destroy them
    // one at a time and watch the calls.
    RecordingLibVlc libVlc{TEST_PATH(RECORDING_LIBVLC_DIR)};
    FakeWindowSystem view{&libVlc};
    std::unique_ptr<TPasLibVlc> library =
        std::make_unique<TPasLibVlc>(TEST_PATH(RECORDING_LIBVLC_DIR));
    // The option file at this path is never read here; the tests set the editor text directly.
    std::unique_ptr<DeskcastForm> form = std::make_unique<DeskcastForm>(
        *library, view, view, OptionFileLocation("unused/cfg.ini"), screenCaptureOnly());
};

TEST_F(StreamToggle, FirstClickCreatesThePlayerAndStartsTheScreenWithTheOptionLines) {
    // 4096 x's, followed by text that must be cut from the option passed to libvlc.
    const std::u16string longLine = std::u16string(4096, u'x') + u"cut off";
    view.editor = u"//text\r\n///\r\n //text\r\nte//xt\r\n\r\n/\r\n" + longLine +
                  u"\r\n:sout-title=\u00E9\u20AC\u4E2D\U0001F600\r\n" +
                  // Lone surrogates, as a UTF-16 file may hold them.
                  std::u16string{u':', 0xD800, u'a', 0xDC00} + u"\r\n" +
                  // A comment reaches no one, so its cut is no news.
                  u"//" + longLine;

    form->TrayIcon1Click();

    EXPECT_EQ(view.timeline(),
              creationCalls() +
                  screenCalls({" //text", "te//xt", "", "/", std::string(4096, 'x'),
                               ":sout-title=\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD\xF0\x9F\x98\x80",
                               ":\xEF\xBF\xBD"
                               "a\xEF\xBF\xBD"}) +
                  Lines{"warning box The broadcast runs, but libvlc was given only the first "
                        "4096 characters of these option lines, which are longer:\nline 7: " +
                        std::string(40, 'x') + "..."} +
                  kWatchedAndStarted);
}

// However many lines were cut, the warning names the first few and counts the others, so that it
// fits the screen; a cut comment counts for nothing.
TEST_F(StreamToggle, CutLinesWarningNamesTheFirstFiveAndCountsTheOthers) {
    const std::u16string longLine(4097, u'x');
    const std::string start = std::string(40, 'x') + "...";
    std::string named =
        "warning box The broadcast runs, but libvlc was given only the first 4096 "
        "characters of these option lines, which are longer:";
    for (int line = 2; line <= 6; ++line) named += "\nline " + std::to_string(line) + ": " + start;
    const struct {
        int longLines;
        std::string box;
    } cases[] = {
        {5, named},
        {6, named + "\nand 1 more line."},
        {100, named + "\nand 95 more lines."},
    };
    // Five long lines are all named. Six name five and count one; 100 name five and count 95, with
    // the plural "lines".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.longLines);
        view.editor = u"//" + longLine;
        for (int i = 0; i < c.longLines; ++i) view.editor += u"\r\n" + longLine;
        view.clear();
        form->TrayIcon1Click();
        const auto timeline = view.timeline();
        // Exactly one such box must appear, whatever else the timeline holds.
        EXPECT_EQ(std::count(timeline.begin(), timeline.end(), c.box), 1);
        // The second click stops the broadcast so that the next case starts from a stopped player.
        form->TrayIcon1Click();
    }
}

// libvlc reports playing only a while after a start; all that time the icon offers "Stop".
TEST_F(StreamToggle, ClickStopsWhatTheIconShowsRunningWhateverLibVlcReportsAndTheNextStarts) {
    view.editor = u":first";
    form->TrayIcon1Click();
    // Whatever state the double reports, from nothing special through error, a click while running
    // stops: the timer goes off, libvlc stops, and the icon goes back to Play.
    for (int state : {libvlc_NothingSpecial, libvlc_Opening, libvlc_Buffering, libvlc_Playing,
                      libvlc_Paused, libvlc_Stopped, libvlc_Ended, libvlc_Error}) {
        SCOPED_TRACE(state);
        libVlc.setState(state);
        view.clear();
        form->TrayIcon1Click();
        // libvlc reports the stop (262) on the calling thread; it is passed on to the window
        // system.
        EXPECT_EQ(view.timeline(),
                  (Lines{"timer off", "libvlc_media_player_stop", "posted"} + kStopped));

        // The next start takes the editor's lines as they are now.
        view.editor = u":next";
        view.clear();
        form->TrayIcon1Click();
        // A restart reuses the player, so no creation calls come before the play sequence.
        EXPECT_EQ(view.timeline(), screenCalls({":next"}) + kWatchedAndStarted);
    }
}

TEST_F(StreamToggle, PlayTakesAnExistingFileAsAPathAndAnythingElseAsALocation) {
    TempFolder folder;
    const auto file = folder / "clip.ts";
    std::ofstream(file) << "x";
    // The player is built directly, with a fixed video window and an event handler that posts to
    // the view.
    TPasLibVlcPlayer player(
        *library, [] { return FakeWindowSystem::kVideoWindow; }, [this](int) { view.post([] {}); });
    // A first play happens before clearing, so each case sees only the calls of a later play.
    player.Play(u"screen://");
    view.clear();

    const struct {
        std::u16string mrl;
        std::string media;
    } cases[] = {
        {u"", "libvlc_media_new_location "},
        {file.u16string(), "libvlc_media_new_path " + file.u8string()},
        {(folder / "missing.ts").u16string(),
         "libvlc_media_new_location " + (folder / "missing.ts").u8string()},
        {folder.path().u16string(), "libvlc_media_new_location " + folder.path().u8string()},
    };
    // Only an existing file goes through libvlc_media_new_path. An empty string, a missing file
    // and a folder all go unchanged to libvlc_media_new_location.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.media);
        view.clear();
        player.Play(c.mrl);
        EXPECT_EQ(view.timeline(), playCalls(c.media, {}));
    }
}

// Destroying the form while playing turns the timer off, stops, detaches all 18 events and
// releases the player, in that order. Unsetting the log and releasing the instance wait for the
// library object itself.
TEST_F(StreamToggle, TeardownStopsDetachesAndReleasesThePlayerBeforeTheInstance) {
    form->TrayIcon1Click();
    libVlc.setState(libvlc_Playing);
    view.clear();

    const auto start = std::chrono::steady_clock::now();
    form.reset();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // No tick and no event reaches the window system once its form is going.
    EXPECT_EQ(view.timeline(), (Lines{"timer off", "libvlc_media_player_stop"}) +
                                   eventCalls("libvlc_event_detach") +
                                   Lines{"libvlc_media_player_release"});
    EXPECT_GE(elapsed, std::chrono::milliseconds(100)) << "the program's fixed pause at teardown";

    view.clear();
    // Only destroying TPasLibVlc unsets the log and releases the instance, so the player must
    // already be released by then.
    library.reset();
    EXPECT_EQ(view.timeline(), (Lines{"libvlc_log_unset", "libvlc_release"}));
}

// Nothing is created before the first click, so teardown without one makes no libvlc call, yet the
// fixed pause still takes place.
TEST_F(StreamToggle, TeardownWithoutABroadcastCallsNoLibVlcFunction) {
    const auto start = std::chrono::steady_clock::now();
    form.reset();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    library.reset();

    EXPECT_EQ(view.timeline(), Lines{});
    EXPECT_GE(elapsed, std::chrono::milliseconds(100));
}

// Against a library that lacks one required function, each click shows the same error box naming
// it, and no picture or hint change follows. Creation fails before any libvlc call is made.
TEST(StreamToggleWithIncompleteLibVlc, EveryClickNamesTheMissingFunctionAndLeavesTheIcon) {
    const auto folder = TEST_PATH(RECORDING_LIBVLC_INCOMPLETE_DIR);
    RecordingLibVlc incomplete(folder);
    // Clearing first means the final check sees only calls made through the form.
    incomplete.clear();
    FakeWindowSystem view;
    TPasLibVlc library(folder);
    {
        DeskcastForm form(library, view, view, OptionFileLocation("unused/cfg.ini"),
                          screenCaptureOnly());
        form.TrayIcon1Click();
        form.TrayIcon1Click();
    }
    const std::string box =
        "error box Procedure \"" RECORDING_LIBVLC_MISSING_FUNCTION "\" not found!";
    EXPECT_EQ(view.timeline(), (Lines{box, box}));
    EXPECT_EQ(incomplete.calls(), Lines{}) << "nothing is created from an incomplete libvlc";
}

}  // namespace
