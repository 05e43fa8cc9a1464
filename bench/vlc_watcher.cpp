// The benchmark's VLC receiver: plays a stream as VLC does, with the network cache given, into a
// video output of its own that VLC hands each picture at the moment it would show it. Prints one
// line per shown picture: the CLOCK_MONOTONIC time (ns) and the code of the flip row on it.
//
//     vlc_watcher URL NETWORK_CACHING_MS
//
// SIGTERM or SIGINT ends it.
#include <vlc/vlc.h>

#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {
// The picture VLC scales each frame to: small, as only the flip row is read, and in the screen's
// proportions, so the row is where screen_motion draws it on the 1024x768 screen.
constexpr unsigned kWidth = 128;
constexpr unsigned kHeight = 96;
constexpr unsigned kPitch = kWidth * 4;
// The row's eight squares of 112 pixels from x 64, y 600 to 712, scaled to kWidth x kHeight.
constexpr double kScale = kWidth / 1024.0;
constexpr int kSquares = 8;

volatile std::sig_atomic_t stopping = 0;

void onStopSignal(int) { stopping = 1; }

struct Picture {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kPitch * kHeight);
};

void* lockPicture(void* opaque, void** planes) {
    planes[0] = static_cast<Picture*>(opaque)->pixels.data();
    return nullptr;
}

int64_t nowNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Each square's brightness, averaged over its middle, makes one bit, as the benchmark's other
// decoders read it.
int rowCode(const uint8_t* pixels) {
    int code = 0;
    for (int square = 0; square < kSquares; ++square) {
        const int left = static_cast<int>((64 + 112 * square + 28) * kScale);
        const int right = static_cast<int>((64 + 112 * square + 84) * kScale);
        const int top = static_cast<int>((600 + 28) * kScale);
        const int bottom = static_cast<int>((600 + 84) * kScale);
        unsigned sum = 0, count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const uint8_t* pixel = pixels + y * kPitch + x * 4;  // B, G, R, unused
                sum += (pixel[0] + pixel[1] + pixel[2]) / 3;
                ++count;
            }
        }
        if (count && sum / count >= 128) code |= 1 << square;
    }
    return code;
}

void showPicture(void* opaque, void*) {
    const int64_t shown = nowNs();
    std::printf("%lld %d\n", static_cast<long long>(shown),
                rowCode(static_cast<Picture*>(opaque)->pixels.data()));
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vlc_watcher URL NETWORK_CACHING_MS\n");
        return 2;
    }
    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGINT, onStopSignal);

    const char* const arguments[] = {"--quiet", "--no-audio", "--no-video-title-show"};
    libvlc_instance_t* instance = libvlc_new(3, arguments);
    if (!instance) {
        std::fprintf(stderr, "vlc_watcher: no libvlc instance\n");
        return 1;
    }
    libvlc_media_t* media = libvlc_media_new_location(instance, argv[1]);
    const std::string caching = std::string(":network-caching=") + argv[2];
    libvlc_media_add_option(media, caching.c_str());
    libvlc_media_player_t* player = libvlc_media_player_new_from_media(media);
    libvlc_media_release(media);

    Picture picture;
    libvlc_video_set_callbacks(player, lockPicture, nullptr, showPicture, &picture);
    libvlc_video_set_format(player, "RV32", kWidth, kHeight, kPitch);
    libvlc_media_player_play(player);
    while (!stopping) usleep(50000);
    libvlc_media_player_stop(player);
    libvlc_media_player_release(player);
    libvlc_release(instance);
    return 0;
}
