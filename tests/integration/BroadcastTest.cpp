// The player on the system's real libvlc, capturing an Xvfb screen of the test's own and sending
// to a loopback port, with ffprobe, which no one here wrote, as the receiver.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../unit/FileBytes.h"
#include "../unit/TempFolder.h"
#include "options/OptionList.h"
#include "platform/LibVlcLoader.h"
#include "stream/LibVlcLog.h"
#include "stream/TPasLibVlc.h"
#include "stream/TPasLibVlcPlayer.h"
#include "unicode/UnicodeText.h"

namespace {

using namespace std::chrono_literals;

// An X server of the test's own, which dies with the test process, also when CTest kills it.
// Started by the test itself, so that a missing Xvfb fails the test instead of skipping it.
class XvfbScreen {
public:
    XvfbScreen() {
        int display[2];
        if (pipe(display) != 0) return;
        const std::string fd = std::to_string(display[1]);
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(display[0]);
            // Without -noreset the server resets whenever its last client leaves, and a capture
            // that connects meanwhile fails or hangs; the program's own window keeps a client
            // connected, a bare player does not.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(display[1]);
        pollfd ready{display[0], POLLIN, 0};
        char c;
        while (poll(&ready, 1, 20000) == 1 && read(display[0], &c, 1) == 1 && c != '\n') {
            number_ += c;
        }
        close(display[0]);
        if (!number_.empty()) setenv("DISPLAY", (":" + number_).c_str(), 1);
    }
    ~XvfbScreen() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    XvfbScreen(const XvfbScreen&) = delete;
    XvfbScreen& operator=(const XvfbScreen&) = delete;

    bool started() const { return !number_.empty(); }

private:
    pid_t pid_ = -1;
    std::string number_;
};

class UdpPort {
public:
    UdpPort() {
        const int probe = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address = loopback(0);
        socklen_t size = sizeof address;
        bind(probe, reinterpret_cast<sockaddr*>(&address), size);
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
        close(probe);
        number = ntohs(address.sin_port);
    }

    // Whether a datagram arrives within `wait`, on a socket bound only for this question.
    bool receives(std::chrono::milliseconds wait) const {
        const int listener = socket(AF_INET, SOCK_DGRAM, 0);
        const int yes = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address = loopback(number);
        EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        pollfd ready{listener, POLLIN, 0};
        const bool arrived = poll(&ready, 1, static_cast<int>(wait.count())) == 1;
        close(listener);
        return arrived;
    }

    int number = 0;

private:
    static sockaddr_in loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }
};

// The default option lines, sent to `port` on loopback instead of the multicast group.
std::vector<std::u16string> defaultLinesTo(const UdpPort& port) {
    std::vector<std::u16string> lines = OptionList::defaults().lines();
    const std::u16string destination = u"dst=";
    const auto at = lines.back().find(destination);
    const auto end = lines.back().find(u'}', at);
    if (at == std::u16string::npos || end == std::u16string::npos)
        throw std::logic_error("the defaults no longer name a destination");
    lines.back().replace(
        at, end - at,
        UnicodeText::fromUtf8("dst=127.0.0.1:" + std::to_string(port.number)).value());
    return lines;
}

// ffprobe's description of the stream's first video stream, as JSON.
std::string probe(const UdpPort& port) {
    // ffprobe's own time-out is in microseconds; timeout(1) is the watchdog over it. One second
    // of stream is plenty to know the codec, size and rate, and spares the default five.
    const std::string command =
        "timeout 40 ffprobe -v error -analyzeduration 1000000 "
        "-select_streams v:0 -show_streams -of json 'udp://127.0.0.1:" +
        std::to_string(port.number) + "?timeout=15000000' 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (const std::size_t got = fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, got);
        const int status = pclose(pipe);
        if (status != 0) output += "\n(exit status " + std::to_string(status) + ")";
    }
    return output;
}

// The value of the first `"key": value` in `json`, quotes removed.
std::string jsonValue(const std::string& json, const std::string& key) {
    const auto at = json.find("\"" + key + "\":");
    if (at == std::string::npos) return "(missing)";
    auto start = json.find_first_not_of(" \"", at + key.size() + 3);
    const auto end = json.find_first_of("\",\n}", start);
    return json.substr(start, end - start);
}

class Broadcast : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(screen.started()) << "Xvfb did not start"; }

    bool becomesPlaying(TPasLibVlcPlayer& player) {
        for (auto deadline = std::chrono::steady_clock::now() + 20s;
             std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(50ms)) {
            if (player.state() == libvlc_Playing) return true;
        }
        return false;
    }
    void recordEvent(int type) {
        std::lock_guard<std::mutex> guard(lock);
        events.insert(type);
    }
    bool posted(int type) {
        std::lock_guard<std::mutex> guard(lock);
        return events.count(type) == 1;
    }

    XvfbScreen screen;
    TempFolder withoutLibVlc;  // no working libvlc beside the executable: the system's serves
    UdpPort port;
    std::mutex lock;
    std::set<int> events;
};

// The file of the libvlc that `folder`'s search loads.
std::string loadedLibVlcFile(const std::filesystem::path& folder) {
    Dl_info info{};
    void* function = LibVlcLoader::symbol(LibVlcLoader::load(folder), "libvlc_new");
    return function && dladdr(function, &info) && info.dli_fname ? info.dli_fname : "";
}

TEST_F(Broadcast, ScreenGoesOutAsMpeg2TransportStreamAndStopsWithStop) {
    // A broken library beside the program does not stop the system's from serving.
    writeBytes(withoutLibVlc / "libvlc.so.5", "not a shared object");
    TPasLibVlc library(withoutLibVlc.path());
    auto player = std::make_unique<TPasLibVlcPlayer>(
        library, [] { return std::uintptr_t{0}; }, [this](int type) { recordEvent(type); });
    player->MediaOptions = defaultLinesTo(port);

    player->Play(u"screen://");
    ASSERT_TRUE(becomesPlaying(*player));
    EXPECT_TRUE(posted(libvlc_MediaPlayerPlaying)) << "libvlc's events reach the poster";
    const std::string used = loadedLibVlcFile(withoutLibVlc.path());
    std::printf("libvlc used: %s\n", used.c_str());
    EXPECT_NE(used.find("libvlc.so.5"), std::string::npos);
    EXPECT_NE(used.rfind(withoutLibVlc.path().string(), 0), 0u) << "not the broken one: " << used;

    const std::string stream = probe(port);
    EXPECT_EQ(jsonValue(stream, "codec_name"), "mpeg2video") << stream;
    EXPECT_EQ(jsonValue(stream, "width"), "720") << stream;
    EXPECT_EQ(jsonValue(stream, "height"), "576") << stream;
    EXPECT_EQ(jsonValue(stream, "r_frame_rate"), "25/1") << stream;
    EXPECT_TRUE(port.receives(5s)) << "the receiver's socket hears a running broadcast";

    player->stop();
    EXPECT_NE(player->state(), libvlc_Playing);
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(port.receives(2s)) << "nothing is sent after the stop";

    player->Play(u"screen://");
    ASSERT_TRUE(becomesPlaying(*player));
    EXPECT_TRUE(port.receives(5s)) << "a start after a stop sends again";

    player.reset();
    EXPECT_FALSE(port.receives(2s)) << "the teardown ends the broadcast";
}

TEST_F(Broadcast, StartWhileStillOpeningReplacesTheMediaAndPlays) {
    TPasLibVlc library(withoutLibVlc.path());
    TPasLibVlcPlayer player(
        library, [] { return std::uintptr_t{0}; }, [](int) {});
    player.MediaOptions = defaultLinesTo(port);

    player.Play(u"screen://");
    player.Play(u"screen://");
    ASSERT_TRUE(becomesPlaying(player));
    EXPECT_TRUE(port.receives(5s));
}

// Debian's libvlc 3.0 leaves its media statistics at zero for a screen broadcast, and a broadcast
// whose encoder does not exist plays on without an error: the stream output's warning that it
// refused the track is the one sign that nothing is sent.
TEST_F(Broadcast, LogTellsAnOutputThatRefusesTheCaptureFromOneThatSends) {
    TPasLibVlc library(withoutLibVlc.path());
    TPasLibVlcPlayer player(
        library, [] { return std::uintptr_t{0}; }, [](int) {});
    player.MediaOptions = {
        u"sout=#transcode{vcodec=nosuchcodec}:std{access=udp,mux=ts,dst=127.0.0.1:" +
        UnicodeText::fromUtf8(std::to_string(port.number)).value() + u"}"};
    player.Play(u"screen://");
    bool refused = false;
    for (auto deadline = std::chrono::steady_clock::now() + 20s;
         !refused && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(50ms)) {
        refused = player.log().outputFailed();
    }
    EXPECT_TRUE(refused);
    EXPECT_FALSE(port.receives(2s)) << "nothing is sent";
    std::string lines;
    for (const auto& line : player.log().errors()) lines += line + "\n";
    EXPECT_NE(lines.find("cannot find video encoder"), std::string::npos) << lines;

    // The next start sends, and its log begins empty of the failure before.
    player.MediaOptions = defaultLinesTo(port);
    player.Play(u"screen://");
    ASSERT_TRUE(becomesPlaying(player));
    EXPECT_TRUE(port.receives(10s));
    EXPECT_FALSE(player.log().outputFailed()) << "a broadcast that sends is not taken for failed";
}

}  // namespace
