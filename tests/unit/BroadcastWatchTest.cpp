// A broadcast that cannot run is reported and never shown as running: the watch over a started
// broadcast and libvlc's log, against the recording libvlc double. The double reports libvlc's
// events as libvlc would; the fake window system queues them, and each test runs them and the
// timer's ticks as the UI thread would.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakeWindowSystem.h"
#include "RecordingLibVlc.h"
#include "ScreenCaptureOnly.h"
#include "TestPaths.h"
#include "form/Broadcast.h"
#include "form/DeskcastForm.h"
#include "messages/BoxText.h"
#include "stream/LibVlcLog.h"
#include "stream/TPasLibVlc.h"
#include "stream/UdpDestination.h"

namespace {

using Lines = std::vector<std::string>;

const std::u16string kSendingLine = u"sout=#std{access=udp,mux=ts,dst=127.0.0.1:47001}";

// What the user meets when the watch ends a broadcast: the player stopped, the play picture
// back, and the box.
Lines stoppedWithBox(const std::string& box) {
    return {"timer off", "libvlc_media_player_stop", "posted",
            "picture 1", "hint Play BFDeskcast",     "error box " + box};
}

class BroadcastWatchTest : public testing::Test {
protected:
    void SetUp() override {
        libVlc.playSucceeds();
        libVlc.setState(libvlc_NothingSpecial);
        // With a stream output the double logs, as libvlc does, that the capture reaches it.
        view.editor = kSendingLine;
        view.clear();
    }
    void TearDown() override { libVlc.playSucceeds(); }

    // A left click that starts a broadcast, after which libvlc is in `state`.
    void start(int state = libvlc_Opening) {
        form->TrayIcon1Click();
        libVlc.setState(state);
        view.clear();
    }
    void ticks(int count) { view.ticks(count); }
    // libvlc reports an event, which reaches the form once the UI thread runs what was posted.
    void event(int type) {
        libVlc.sendEvent(type);
        view.runPosted();
    }
    std::size_t boxes() {
        const auto lines = view.timeline();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("error box", 0) == 0;
        });
    }

    RecordingLibVlc libVlc{TEST_PATH(RECORDING_LIBVLC_DIR)};
    FakeWindowSystem view{&libVlc};
    TPasLibVlc library{TEST_PATH(RECORDING_LIBVLC_DIR)};
    std::unique_ptr<DeskcastForm> form = std::make_unique<DeskcastForm>(
        library, view, view, OptionFileLocation("unused/cfg.ini"), screenCaptureOnly());
};

TEST_F(BroadcastWatchTest, PlayThatLibVlcRefusesShowsItsReasonAndTheNextClickTriesAgain) {
    const struct {
        const char* errmsg;
        std::string box;
    } cases[] = {
        {"No active input", "error box libvlc cannot start the broadcast: No active input."},
        {nullptr, "error box libvlc cannot start the broadcast and gives no reason."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        libVlc.failPlay(c.errmsg);
        view.clear();
        form->TrayIcon1Click();
        const Lines tail{"libvlc_clearerr", "libvlc_media_player_play", "libvlc_errmsg", c.box};
        const auto timeline = view.timeline();
        ASSERT_GE(timeline.size(), tail.size());
        // The picture, the hint and the timer stay as they were.
        EXPECT_EQ(Lines(timeline.end() - tail.size(), timeline.end()), tail);
    }

    libVlc.playSucceeds();
    view.clear();
    form->TrayIcon1Click();
    const auto timeline = view.timeline();
    EXPECT_EQ(Lines(timeline.end() - 3, timeline.end()),
              (Lines{"timer on", "picture 2", "hint Stop BFDeskcast"}));
}

TEST_F(BroadcastWatchTest, FailureStopsThePlayerRestoresThePlayPictureAndShowsLibVlcsReason) {
    const auto inState = [this](int state, int type) {
        return [this, state, type] {
            libVlc.setState(state);
            event(type);
        };
    };
    const struct {
        const char* what;
        std::function<void()> failure;
        std::string reason;
    } cases[] = {
        {"error event", inState(libvlc_Error, libvlc_MediaPlayerEncounteredError),
         "libvlc reported an error."},
        {"end of the media", inState(libvlc_Ended, libvlc_MediaPlayerEndReached),
         "libvlc ended it."},
        {"a stop not of ours", inState(libvlc_Stopped, libvlc_MediaPlayerStopped),
         "libvlc ended it."},
        {"error state at a tick",
         [this] {
             libVlc.setState(libvlc_Error);
             ticks(1);
         },
         "libvlc reported an error."},
        {"output refuses the capture while playing",
         [this] {
             event(libvlc_MediaPlayerPlaying);
             libVlc.log(LIBVLC_WARNING, "stream output", "new sout input failed (sout_input: 0x1)");
             ticks(1);
         },
         "libvlc cannot send what it captures."},
        {"never playing", [this] { ticks(Broadcast::kStartGraceTicks); },
         "libvlc did not get it running."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        libVlc.log(LIBVLC_ERROR, "transcode", "cannot find video encoder");
        c.failure();
        const auto timeline = view.timeline();
        const Lines expected =
            stoppedWithBox("The broadcast has stopped: " + c.reason +
                           "\n\nlibvlc said:\ntranscode: " + "cannot find video encoder");
        ASSERT_GE(timeline.size(), expected.size());
        EXPECT_EQ(Lines(timeline.end() - expected.size(), timeline.end()), expected);

        view.clear();
        ticks(3);
        EXPECT_EQ(view.timeline(), Lines{}) << "nothing is watched once it has stopped";
    }
}

TEST_F(BroadcastWatchTest, HealthyBroadcastIsLeftAloneAndCostsNoLibVlcCallPerTick) {
    start();
    ticks(1);
    EXPECT_EQ(view.timeline(), Lines{"libvlc_media_player_get_state"});

    libVlc.setState(libvlc_Playing);
    event(libvlc_MediaPlayerPlaying);
    // A healthy broadcast logs errors too, and a replaced media's late events arrive.
    libVlc.log(LIBVLC_ERROR, "pulse", "PulseAudio server connection failure");
    libVlc.log(LIBVLC_WARNING, "avcodec", "Unknown option \"rc_buffer_aggressivity\"");
    event(libvlc_MediaPlayerStopped);
    view.clear();
    ticks(60);
    EXPECT_EQ(view.timeline(), Lines{});
}

TEST_F(BroadcastWatchTest, NoTimerWhileIdleAndNoneAfterTheUsersStop) {
    ticks(3);
    event(libvlc_MediaPlayerEncounteredError);
    EXPECT_EQ(view.timeline(), Lines{}) << "nothing to watch before the first start";

    start(libvlc_Playing);
    form->TrayIcon1Click();
    event(libvlc_MediaPlayerStopped);
    ticks(Broadcast::kStartGraceTicks);
    // The second post is libvlc's late Stopped, which changes nothing.
    EXPECT_EQ(view.timeline(), (Lines{"timer off", "libvlc_media_player_stop", "posted",
                                      "picture 1", "hint Play BFDeskcast", "posted"}));
}

// The box does not hold the program up: the icon is back at once, and a click starts again
// while the box may still be open; a second failure asks for a box of its own (which takes the
// place of the first, if it is still open).
TEST_F(BroadcastWatchTest, FailureLeavesTheTrayLiveWhileItsBoxIsOpen) {
    start();
    libVlc.setState(libvlc_Ended);
    event(libvlc_MediaPlayerEndReached);
    libVlc.setState(libvlc_NothingSpecial);
    view.clear();
    form->TrayIcon1Click();
    const auto timeline = view.timeline();
    ASSERT_GE(timeline.size(), 3u);
    EXPECT_EQ(Lines(timeline.end() - 3, timeline.end()),
              (Lines{"timer on", "picture 2", "hint Stop BFDeskcast"}));

    libVlc.setState(libvlc_Error);
    event(libvlc_MediaPlayerEncounteredError);
    EXPECT_EQ(boxes(), 1u);
}

// libvlc's warnings seldom tell why (an option it does not know, an audio server that is not
// there): the box gives its errors, or says that it gave none.
TEST_F(BroadcastWatchTest, BoxGivesTheLastErrorsOfThisBroadcastAndNoWarnings) {
    const std::string stopped =
        "error box The broadcast has stopped: libvlc reported an error.\n\n";
    const struct {
        const char* what;
        std::function<void()> logging;
        std::string reasons;
    } cases[] = {
        {"nothing logged", [] {}, "libvlc gave no reason."},
        {"warnings and notices only",
         [this] {
             libVlc.log(LIBVLC_NOTICE, "x", "notice");
             libVlc.log(LIBVLC_WARNING, "main", "option ttl is unknown");
         },
         "libvlc gave no reason."},
        {"more errors than the box names",
         [this] {
             for (int i = 1; i <= 8; ++i) {
                 libVlc.log(LIBVLC_ERROR, "x", ("error " + std::to_string(i)).c_str());
                 libVlc.log(LIBVLC_WARNING, "x", "warning");
             }
         },
         "libvlc said:\nx: error 3\nx: error 4\nx: error 5\nx: error 6\nx: error 7\nx: error 8"},
        {"a long error", [this] { libVlc.log(LIBVLC_ERROR, "x", std::string(1000, 'e').c_str()); },
         "libvlc said:\nx: " + std::string(2 * BoxText::kRowWidth - 6, 'e') + "..."},
    };
    libVlc.log(LIBVLC_ERROR, "old", "from the broadcast before");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        c.logging();
        libVlc.setState(libvlc_Error);
        event(libvlc_MediaPlayerEncounteredError);
        EXPECT_EQ(view.timeline().back(), stopped + c.reasons);
    }
}

// Broadcasts that libvlc reports as playing while they send nothing a receiver can have.
TEST_F(BroadcastWatchTest, PlayingThatSendsNothingReceivableIsStoppedWithTheReason) {
    const struct {
        const char* what;
        std::u16string options;
        Lines debugLog;  // "module|message", after the start
        int ticks;
        std::string reason;
    } cases[] = {
        {"no stream output",
         u":screen-fps=6",
         {},
         1,
         "no option line gives libvlc a stream output (\"sout=#...\"), so nothing is sent."},
        {"an empty stream output",
         u"sout=",
         {},
         1,
         "no option line gives libvlc a stream output (\"sout=#...\"), so nothing is sent."},
        {"capture area off the screen",
         u":screen-fps=6",
         {"main|using sout chain=`std{access=udp,mux=ts,dst=127.0.0.1:47001}'"},
         Broadcast::kStartGraceTicks,
         "the capture gives libvlc nothing to send. Does the capture area lie on the screen?"},
        {"port 0 of several outputs",
         kSendingLine,
         {"stream_out_standard|using `udp{ttl=5}/ts://225.10.10.5:5000'",
          "stream_out_standard|using `udp/ts://[ff02::1]:0'"},
         1,
         "no receiver can listen on port 0, the port of \"[ff02::1]:0\"."},
        {"port 0 spelled otherwise",
         kSendingLine,
         {"stream_out_standard|using `udp/ts://225.10.10.5:+0'"},
         1,
         "no receiver can listen on port 0, the port of \"225.10.10.5:+0\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view.editor = c.options;
        start(libvlc_Playing);
        event(libvlc_MediaPlayerPlaying);
        for (const auto& entry : c.debugLog) {
            const auto bar = entry.find('|');
            libVlc.log(LIBVLC_DEBUG, entry.substr(0, bar).c_str(), entry.substr(bar + 1).c_str());
        }
        // A warning that explains none of these.
        libVlc.log(LIBVLC_WARNING, "main", "option ttl is unknown");
        view.clear();
        ticks(c.ticks - 1);
        EXPECT_EQ(view.timeline(), Lines{}) << "not yet";
        ticks(1);
        EXPECT_EQ(view.timeline(), stoppedWithBox("The broadcast has stopped: " + c.reason +
                                                  "\n\nlibvlc gave no reason."));
    }
}

// libvlc resumes by itself once the network is back, so an outage only changes the hint.
TEST_F(BroadcastWatchTest, OutageChangesOnlyTheHintWhileSendsFail) {
    const std::string unreachable = "hint Stop BFDeskcast (the network cannot be reached)";
    const auto tickWithSendErrors = [this](int errors) {
        for (int i = 0; i < errors; ++i) {
            libVlc.log(LIBVLC_WARNING, "udp", "send error: Network is unreachable");
        }
        ticks(1);
    };
    start(libvlc_Playing);
    event(libvlc_MediaPlayerPlaying);
    view.clear();
    // A route that changes may refuse a few datagrams; notices are no failed sends.
    tickWithSendErrors(120);
    tickWithSendErrors(0);
    libVlc.log(LIBVLC_NOTICE, "udp", "send error: not counted");
    for (int i = 1; i < Broadcast::kUnreachableTicks; ++i) tickWithSendErrors(1);
    EXPECT_EQ(view.timeline(), Lines{});

    tickWithSendErrors(120);
    EXPECT_EQ(view.timeline(), Lines{unreachable});
    tickWithSendErrors(120);
    tickWithSendErrors(0);
    EXPECT_EQ(view.timeline(), (Lines{unreachable, "hint Stop BFDeskcast"}));

    // The user's stop during an outage, and the next start, show the usual hints.
    view.clear();
    for (int i = 0; i < Broadcast::kUnreachableTicks; ++i) tickWithSendErrors(1);
    form->TrayIcon1Click();
    libVlc.setState(libvlc_NothingSpecial);
    form->TrayIcon1Click();
    const auto timeline = view.timeline();
    EXPECT_EQ(std::count(timeline.begin(), timeline.end(), unreachable), 1);
    EXPECT_EQ(timeline.back(), "hint Stop BFDeskcast");
    EXPECT_EQ(boxes(), 0u);
    view.runPosted();
    view.clear();
    tickWithSendErrors(1);
    EXPECT_EQ(view.timeline(), Lines{}) << "the errors of the last broadcast count no more";
}

// What libvlc leaves out of a broadcast that goes on: it is said once in a warning box, and the
// broadcast keeps running; the next broadcast says it again.
TEST_F(BroadcastWatchTest, SoundThatLibVlcCannotOpenAndSrtAreWarnedOfOnceAndTheBroadcastRuns) {
    const std::string noSound =
        "The broadcast runs without sound: libvlc cannot open the sound source that the option "
        "lines name, so receivers get the picture alone. On Linux the desktop's sound needs a "
        "sound "
        "server (PulseAudio, or PipeWire with pipewire-pulse). The source:";
    const std::string srt =
        "The broadcast runs, but receivers get nothing over SRT: libvlc's SRT output connects to "
        "the receiver and then sends no data. To reach another network, send with RIST or unicast "
        "UDP, serve RTSP or HLS instead (see the recipes).";
    const std::string box = "warning box ";
    const struct {
        const char* what;
        Lines log;  // "level|module|message"
        Lines boxes;
    } cases[] = {
        {"no sound server",
         {"4|vlcpulse|PulseAudio server connection failure: Connection refused",
          "4|main|VLC is unable to open the MRL 'pulse://@DEFAULT_MONITOR@'. Check the log for "
          "details.",
          "3|main|failed to add pulse://@DEFAULT_MONITOR@ as slave"},
         {box + noSound + "\npulse://@DEFAULT_MONITOR@"}},
        {"two slaves, one at a later tick",
         {"3|main|failed to add pulse://desk.monitor as slave", "tick",
          "3|main|failed to add wasapi:// as slave"},
         {box + noSound + "\npulse://desk.monitor"}},
        {"SRT", {"0|stream_out_standard|using `srt/ts://127.0.0.1:9000'"}, {box + srt}},
        // One box for both: a box of a kind takes the place of the last.
        {"SRT with options, and the sound",
         {"0|stream_out_standard|using `srt{latency=200}/ts://127.0.0.1:9000'",
          "3|main|failed to add pulse://@DEFAULT_MONITOR@ as slave"},
         {box + noSound + "\npulse://@DEFAULT_MONITOR@",
          box + noSound + "\npulse://@DEFAULT_MONITOR@\n\n" + srt}},
        {"outputs that send",
         {"0|stream_out_standard|using `udp{ttl=5}/ts://225.10.10.5:5000'",
          "0|stream_out_standard|using `srtp/ts://127.0.0.1:9000'",
          "0|stream_out_rtp|using `srt/ts://not the standard output'",
          "4|main|VLC is unable to open the MRL 'pulse://x'. Check the log for details.",
          "2|main|failed to add pulse://x as slave"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int broadcast = 0; broadcast < 2; ++broadcast) {
            start(libvlc_Playing);
            event(libvlc_MediaPlayerPlaying);
            for (const auto& entry : c.log) {
                if (entry == "tick") {
                    ticks(1);
                    continue;
                }
                const auto bar = entry.find('|'), bar2 = entry.find('|', bar + 1);
                libVlc.log(std::stoi(entry.substr(0, bar)),
                           entry.substr(bar + 1, bar2 - bar - 1).c_str(),
                           entry.substr(bar2 + 1).c_str());
            }
            ticks(5);
            Lines boxes;
            for (const auto& line : view.timeline()) {
                if (line.rfind("warning box", 0) == 0 || line.rfind("error box", 0) == 0) {
                    boxes.push_back(line);
                }
            }
            EXPECT_EQ(boxes, c.boxes) << "broadcast " << broadcast + 1;
            const auto timeline = view.timeline();
            EXPECT_EQ(std::count(timeline.begin(), timeline.end(), "libvlc_media_player_stop"), 0)
                << "the broadcast runs on";
            form->TrayIcon1Click();
        }
    }
}

TEST(LibVlcLogTest, KeepsTheLatestErrorsEachOnOneShortLine) {
    LibVlcLog log;
    log.add(LIBVLC_DEBUG, "m", "debug");
    log.add(LIBVLC_NOTICE, "m", "notice");
    log.add(LIBVLC_WARNING, "m", "warning");
    log.add(LIBVLC_ERROR, nullptr, "no module\r\nsecond line");
    const std::string longMessage(1000, 'x');
    log.add(LIBVLC_ERROR, "m", longMessage.c_str());
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{"no module  second line",
                                        ("m: " + longMessage).substr(0, LibVlcLog::kLineLength)}));
    EXPECT_FALSE(log.outputFailed());

    // However many warnings follow, as while the network refuses each datagram.
    for (std::size_t i = 0; i < LibVlcLog::kCapacity + 5; ++i) {
        log.add(LIBVLC_ERROR, "m", std::to_string(i).c_str());
        log.add(LIBVLC_WARNING, "udp", "send error: Network is unreachable");
    }
    const auto errors = log.errors();
    ASSERT_EQ(errors.size(), LibVlcLog::kCapacity);
    EXPECT_EQ(errors.front(), "m: 5");
    EXPECT_EQ(errors.back(), "m: " + std::to_string(LibVlcLog::kCapacity + 4));

    log.add(LIBVLC_NOTICE, "stream output", "new sout input failed");
    EXPECT_FALSE(log.outputFailed()) << "only a warning or an error counts";
    log.add(LIBVLC_WARNING, "stream output", "new sout input failed (sout_input: 0x1)");
    EXPECT_TRUE(log.outputFailed());
    log.clear();
    EXPECT_FALSE(log.outputFailed());
    EXPECT_TRUE(log.errors().empty());
}

TEST(LibVlcLogTest, TellsWhatTheStreamOutputDoesFromLibVlcsDebugMessages) {
    LibVlcLog log;
    log.add(LIBVLC_DEBUG, "main", "using sout chain=`std{access=udp,mux=ts,dst=1.2.3.4}'");
    log.add(LIBVLC_DEBUG, "main", "adding a new sout input for `RV32' (sout_input: 0x1)");
    log.add(LIBVLC_DEBUG, "stream_out_standard", "using `udp{ttl=5}/ts://225.10.10.5:5000'");
    log.add(LIBVLC_DEBUG, "stream_out_standard", "using `udp/ts://1.2.3.4'");
    // A file's path may hold a colon: no port.
    log.add(LIBVLC_DEBUG, "stream_out_standard", "using `file{no-append}/ts://C:\\cast.ts'");
    log.add(LIBVLC_DEBUG, "other", "using `udp/y://not an output of ours'");
    log.add(LIBVLC_WARNING, "udp", "send error: Network is unreachable");
    log.add(LIBVLC_ERROR, "udp", "send error: Network is unreachable");
    log.add(LIBVLC_NOTICE, "udp", "send error: a notice");
    log.add(LIBVLC_WARNING, "udp", "send error: Connection refused");
    EXPECT_TRUE(log.streamOutputMade());
    EXPECT_TRUE(log.trackReachedOutput());
    EXPECT_EQ(log.udpDestinations(), (std::vector<std::string>{"225.10.10.5:5000", "1.2.3.4"}));
    EXPECT_EQ(log.sendErrors(), 2u);
    EXPECT_EQ(log.errors(), std::vector<std::string>{"udp: send error: Network is unreachable"});

    EXPECT_FALSE(log.sendsOverSrt());
    EXPECT_TRUE(log.slavesNotAdded().empty());
    // A message longer than libvlc's line is cut before its end.
    const std::string longSlave = "pulse://" + std::string(LibVlcLog::kLineLength, 'm');
    log.add(LIBVLC_WARNING, "main", ("failed to add " + longSlave).c_str());
    log.add(LIBVLC_DEBUG, "stream_out_standard", "using `srt/ts://127.0.0.1:9000'");
    EXPECT_EQ(log.slavesNotAdded(), (std::vector<std::string>{longSlave}));
    EXPECT_TRUE(log.sendsOverSrt());

    log.clear();
    EXPECT_FALSE(log.sendsOverSrt());
    EXPECT_TRUE(log.slavesNotAdded().empty());
    EXPECT_FALSE(log.streamOutputMade());
    EXPECT_FALSE(log.trackReachedOutput());
    EXPECT_TRUE(log.udpDestinations().empty());
    EXPECT_EQ(log.sendErrors(), 0u);
}

// As libvlc 3.0's UDP output reads its destination: atoi of what follows the host's colon.
TEST(UdpDestinationTest, PortIsReadAsLibVlcReadsIt) {
    const struct {
        const char* destination;
        int port;
    } cases[] = {
        {"225.10.10.5:5000", 5000},
        {"[ff15::1]:5000", 5000},
        {"225.10.10.5", UdpDestination::kDefaultPort},
        {"[ff15::1]", UdpDestination::kDefaultPort},
        {"", UdpDestination::kDefaultPort},
        {"225.10.10.5: 5000", 5000},
        {"225.10.10.5:5000/path", 5000},
        {"225.10.10.5:0", 0},
        {"225.10.10.5:00", 0},
        {"225.10.10.5:000", 0},
        {"225.10.10.5:+0", 0},
        {"225.10.10.5:0x1388", 0},
        {"225.10.10.5:", 0},
        {"225.10.10.5:port", 0},
        {"[ff15::1]:00", 0},
        // Without its brackets, an IPv6 address is a host "ff15" and a port ":1".
        {"ff15::1", 0},
        {"225.10.10.5:-5", -5},
        // atoi narrows glibc's 64-bit long; where long is an int (Windows) it saturates.
        {"225.10.10.5:4294967296", sizeof(long) > sizeof(int) ? 0 : INT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination);
        EXPECT_EQ(UdpDestination::port(c.destination), c.port);
    }
}

}  // namespace
