// The benchmark's bare contender: BFDeskcast's libvlc calls, in its order and with its option
// lines, and nothing else (no tray, no window system toolkit, libvlc linked instead of loaded).
//
//     bare_sender OPTION_FILE
//
// Reads one command a line from standard input: "start" (as a click while not playing), "stop"
// (as a click while playing) and "exit" (as the program's teardown). The option file holds
// one option a line; lines starting with "//" are skipped, as the program skips them.
#include <X11/Xlib.h>
#include <vlc/vlc.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {
const char* const kLeadingOptions[] = {"no-video-title-show", "no-video-on-top", "overlay"};
const char* const kTrailingOptions[] = {"deinterlace=0", "deinterlace-mode=discard"};
// The range of media player events the program listens to.
constexpr int kFirstEvent = libvlc_MediaPlayerMediaChanged;
constexpr int kLastEvent = libvlc_MediaPlayerLengthChanged;

void ignoreEvent(const libvlc_event_t*, void*) {}

std::vector<std::string> readOptionLines(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::cerr << "bare_sender: cannot read " << path << "\n";
        std::exit(2);
    }
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("//", 0) != 0) lines.push_back(line);
    }
    return lines;
}

class Sender {
public:
    Sender(std::vector<std::string> options, unsigned long window)
        : options_(std::move(options)), window_(window) {}

    void click() {
        if (player_ && libvlc_media_player_get_state(player_) == libvlc_Playing) {
            libvlc_media_player_stop(player_);
        } else {
            play();
        }
    }

    void exit() {
        if (player_) libvlc_media_player_stop(player_);
        if (events_) {
            for (int type = kFirstEvent; type <= kLastEvent; ++type) {
                libvlc_event_detach(events_, type, &ignoreEvent, this);
            }
        }
        if (player_) libvlc_media_player_release(player_);
        if (instance_) libvlc_release(instance_);
    }

private:
    void createPlayer() {
        instance_ = libvlc_new(0, nullptr);
        if (!instance_) fail("no libvlc instance");
        player_ = libvlc_media_player_new(instance_);
        if (!player_) fail("no media player");
        libvlc_video_set_mouse_input(player_, 1);
        libvlc_video_set_key_input(player_, 1);
        events_ = libvlc_media_player_event_manager(player_);
        if (events_) {
            for (int type = kFirstEvent; type <= kLastEvent; ++type) {
                libvlc_event_attach(events_, type, &ignoreEvent, this);
            }
        }
        libvlc_audio_set_mute(player_, 0);
        libvlc_audio_set_volume(player_, 50);
    }

    void play() {
        if (!player_) createPlayer();
        libvlc_media_t* media = libvlc_media_new_location(instance_, "screen://");
        if (!media) fail("no media");
        for (const char* option : kLeadingOptions) libvlc_media_add_option(media, option);
        for (const auto& option : options_) libvlc_media_add_option(media, option.c_str());
        for (const char* option : kTrailingOptions) libvlc_media_add_option(media, option);
        libvlc_media_player_set_media(player_, media);
        libvlc_media_release(media);
        libvlc_media_player_set_xwindow(player_, static_cast<uint32_t>(window_));
        libvlc_media_player_play(player_);
    }

    [[noreturn]] static void fail(const char* what) {
        std::cerr << "bare_sender: " << what << "\n";
        std::exit(1);
    }

    std::vector<std::string> options_;
    unsigned long window_;
    libvlc_instance_t* instance_ = nullptr;
    libvlc_media_player_t* player_ = nullptr;
    libvlc_event_manager_t* events_ = nullptr;
};
}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::cerr << "usage: bare_sender OPTION_FILE\n";
        return 2;
    }
    // The program hands libvlc the native window of a widget that is never shown; so does this.
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::cerr << "bare_sender: cannot open the display\n";
        return 2;
    }
    const unsigned long window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 16, 16, 0, 0, 0);
    XSync(display, False);

    Sender sender(readOptionLines(argv[1]), window);
    std::string command;
    while (std::getline(std::cin, command)) {
        if (command == "start" || command == "stop") {
            sender.click();
        } else if (command == "exit") {
            break;
        } else if (!command.empty()) {
            std::cerr << "bare_sender: unknown command " << command << "\n";
        }
    }
    sender.exit();
    XCloseDisplay(display);
    return 0;
}
