// A capture that the program makes itself: what the screen capture's option lines ask of it,
// the part of the monitor it takes, and the feeder that paces its pictures for libvlc.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "capture/CaptureChooser.h"
#include "capture/CaptureSettings.h"
#include "capture/FrameFeeder.h"
#include "capture/ScreenCapture.h"

namespace {

using Lines = std::vector<std::u16string>;

TEST(CaptureChooser, TheDesktopsSharingServesOnlyAWaylandSessionWhoseDesktopOffersIt) {
    ScreenCapture libVlcCapture(true), desktopSharing(true);
    const struct {
        bool wayland;
        bool offered;
        CaptureSource* chosen;
        int offerAsked;
    } cases[] = {
        {false, true, &libVlcCapture, 0},
        {false, false, &libVlcCapture, 0},
        {true, false, &libVlcCapture, 1},
        {true, true, &desktopSharing, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "wayland " << c.wayland << ", offered " << c.offered);
        int asked = 0;
        const CaptureChooser choose(
            c.wayland, [&] { return ++asked, c.offered; }, libVlcCapture, desktopSharing);
        EXPECT_EQ(&choose(), c.chosen);
        EXPECT_EQ(asked, c.offerAsked);
        choose();
        EXPECT_EQ(asked, 2 * c.offerAsked) << "asked again at each start";
    }
}

TEST(CaptureSettings, ScreenLinesSetTheCaptureAndEveryOtherLineGoesToLibVlc) {
    const struct {
        Lines lines;
        double fps;
        CaptureArea area;
        bool cursor;
        Lines other;
    } cases[] = {
        {{u":screen-fps=6", u":screen-caching=100", u"sout=#std{}"},
         6,
         {},
         false,
         {u"sout=#std{}"}},
        {{}, 1, {}, false, {}},
        // Parsed as libvlc parses them: no colon needed, the last line counts, base-0 integers,
        // a decimal point whatever the locale.
        {{u"screen-fps=2", u":screen-fps=12.5", u":screen-left=0x10", u":screen-top=010",
          u":screen-width=640", u":screen-height=360junk"},
         12.5,
         {16, 8, 640, 360},
         false,
         {}},
        {{u":screen-fps=0"}, 1, {}, false, {}},
        {{u":screen-fps=-3"}, 1, {}, false, {}},
        {{u":screen-fps=nan"}, 1, {}, false, {}},
        {{u":screen-fps=abc"}, 1, {}, false, {}},
        {{u":screen-fps=1e9"}, CaptureSettings::kMaxFps, {}, false, {}},
        {{u":screen-left=-99999999999", u":screen-width=99999999999"},
         1,
         {-2147483647, 0, 2147483647, 0},
         false,
         {}},
        {{u":screen-mouse-image=/usr/share/cursor.png", u":no-screen-follow-mouse"},
         1,
         {},
         true,
         {}},
        {{u":screen-mouse-image="}, 1, {}, false, {}},
        // Lines that only look alike, and screen options of other platforms, stay.
        {{u" :screen-fps=30", u":screen-fragment-size=8", u":sout-screen-fps=3", u""},
         1,
         {},
         false,
         {u" :screen-fps=30", u":screen-fragment-size=8", u":sout-screen-fps=3", u""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.lines.size()) + " lines, first " +
                     (c.lines.empty() ? "" : std::string(c.lines[0].begin(), c.lines[0].end())));
        const auto settings = CaptureSettings::fromOptionLines(c.lines);
        EXPECT_DOUBLE_EQ(settings.fps, c.fps);
        EXPECT_EQ(settings.area.left, c.area.left);
        EXPECT_EQ(settings.area.top, c.area.top);
        EXPECT_EQ(settings.area.width, c.area.width);
        EXPECT_EQ(settings.area.height, c.area.height);
        EXPECT_EQ(settings.cursorShown, c.cursor);
        EXPECT_EQ(settings.otherLines, c.other);
    }
}

TEST(CaptureArea, CoversWhatLiesOnTheMonitorAndNothingOffIt) {
    const struct {
        CaptureArea area;
        CaptureArea::Rectangle covered;
    } cases[] = {
        {{0, 0, 0, 0}, {0, 0, 1280, 720}},
        {{20, 20, 640, 360}, {20, 20, 640, 360}},
        {{100, 50, 0, 0}, {100, 50, 1180, 670}},
        {{1000, 600, 640, 360}, {1000, 600, 280, 120}},
        {{-40, -10, 100, 100}, {0, 0, 60, 90}},
        {{1280, 0, 10, 10}, {}},
        {{0, 720, 0, 0}, {}},
        {{-200, 0, 100, 10}, {}},
        {{2147483647, 2147483647, 2147483647, 2147483647}, {}},
        {{-2147483647, -2147483647, 2147483647, 2147483647}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.area.left) + "," + std::to_string(c.area.top) + " " +
                     std::to_string(c.area.width) + "x" + std::to_string(c.area.height));
        const auto covered = c.area.within(1280, 720);
        EXPECT_EQ(covered.x, c.covered.x);
        EXPECT_EQ(covered.y, c.covered.y);
        EXPECT_EQ(covered.width, c.covered.width);
        EXPECT_EQ(covered.height, c.covered.height);
    }
}

// A clock that jumps to each moment the feeder waits for, and notes the waits.
class JumpingClock : public FeederClock {
public:
    TimePoint now() const override { return now_; }
    void waitUntil(std::unique_lock<std::mutex>&, std::condition_variable&,
                   TimePoint due) override {
        waits.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(due - now_).count());
        now_ = due;
    }
    void pass(std::chrono::milliseconds time) { now_ += time; }

    std::vector<long long> waits;

private:
    TimePoint now_{std::chrono::hours(1)};
};

// A frame of one colour, in blue-green-red order, `stride` bytes a row.
std::vector<std::uint8_t> frame(int width, int height, std::size_t stride, std::uint8_t blue,
                                std::uint8_t green, std::uint8_t red) {
    std::vector<std::uint8_t> pixels(stride * height, 0xEE);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = &pixels[y * stride + x * 4];
            pixel[0] = blue;
            pixel[1] = green;
            pixel[2] = red;
            pixel[3] = 0;
        }
    }
    return pixels;
}

std::vector<std::uint8_t> taken(FrameFeeder& feeder, std::int64_t* microseconds = nullptr) {
    const auto picture = feeder.take();
    if (!picture) return {};
    std::vector<std::uint8_t> bytes(picture->pixels, picture->pixels + picture->bytes);
    if (microseconds) *microseconds = picture->microseconds;
    feeder.release();
    return bytes;
}

TEST(FrameFeeder, EachTickLendsTheNewestFrameOrTheLastAgainStampedByItsClock) {
    JumpingClock clock;
    FrameFeeder feeder(4, {}, clock);
    auto red = frame(2, 1, 8, 0, 0, 200);
    auto green = frame(2, 1, 8, 0, 200, 0);
    auto blue = frame(2, 1, 8, 200, 0, 0);
    ASSERT_EQ(feeder.put(red.data(), 2, 1, 8, FrameFeeder::PixelOrder::Bgrx),
              FrameFeeder::Stored::First);

    // Stamped from the clock's moment of the first picture, in microseconds: libvlc's clock, which
    // stamps a sound of the same broadcast too.
    const std::int64_t first = 3600 * 1000000LL;
    std::int64_t stamp = -1;
    EXPECT_EQ(taken(feeder, &stamp)[2], 200) << "red";
    EXPECT_EQ(stamp, first);
    // Two frames within one tick: only the newest is lent.
    feeder.put(green.data(), 2, 1, 8, FrameFeeder::PixelOrder::Bgrx);
    feeder.put(blue.data(), 2, 1, 8, FrameFeeder::PixelOrder::Bgrx);
    EXPECT_EQ(taken(feeder, &stamp)[0], 200) << "blue";
    EXPECT_EQ(stamp, first + 250000);
    // A still screen sends nothing: the last frame again, on time.
    EXPECT_EQ(taken(feeder, &stamp)[0], 200);
    EXPECT_EQ(stamp, first + 500000);
    EXPECT_EQ(clock.waits, (std::vector<long long>{250, 250}));

    // Far behind (a stalled machine): no burst of late pictures, the stamps go on.
    clock.pass(std::chrono::seconds(5));
    clock.waits.clear();
    taken(feeder, &stamp);
    EXPECT_EQ(stamp, first + 750000);
    taken(feeder, &stamp);
    EXPECT_EQ(clock.waits, (std::vector<long long>{250}));

    feeder.end();
    EXPECT_FALSE(feeder.take()) << "the capture has ended";
}

TEST(FrameFeeder, EndWakesATakeThatWaitsForItsTick) {
    FrameFeeder feeder(0.01, {});
    auto pixels = frame(1, 1, 4, 1, 2, 3);
    feeder.put(pixels.data(), 1, 1, 4, FrameFeeder::PixelOrder::Bgrx);
    taken(feeder);
    std::thread ender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        feeder.end();
    });
    // The next tick is 100 seconds away; the end must not wait for it.
    const auto picture = feeder.take();
    ender.join();
    EXPECT_FALSE(picture);
    if (picture) feeder.release();
}

TEST(FrameFeeder, TakesTheAreaHonoursStrideAndOrderAndScalesANewSizeIntoTheFirst) {
    JumpingClock clock;
    FrameFeeder feeder(10, {1, 1, 2, 2}, clock);
    // 4x3, 20 bytes a row (4 of them padding); each pixel's blue is its number, red is 100 + it.
    std::vector<std::uint8_t> pixels(20 * 3, 0xEE);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* pixel = &pixels[y * 20 + x * 4];
            pixel[0] = static_cast<std::uint8_t>(y * 4 + x);
            pixel[1] = 50;
            pixel[2] = static_cast<std::uint8_t>(100 + y * 4 + x);
        }
    }
    feeder.put(pixels.data(), 4, 3, 20, FrameFeeder::PixelOrder::Bgrx);
    auto picture = taken(feeder);
    ASSERT_EQ(picture.size(), 16u);
    EXPECT_EQ((std::vector<int>{picture[0], picture[4], picture[8], picture[12]}),
              (std::vector<int>{5, 6, 9, 10}));

    // Red first: swapped into libvlc's order.
    feeder.put(pixels.data(), 4, 3, 20, FrameFeeder::PixelOrder::Rgbx);
    picture = taken(feeder);
    EXPECT_EQ((std::vector<int>{picture[0], picture[1], picture[2]}),
              (std::vector<int>{105, 50, 5}));

    // The monitor grows to 7x5: its area, now 2x4 at (1,1) cut by the edge... scaled into 2x2.
    auto larger = frame(7, 5, 28, 9, 9, 9);
    EXPECT_EQ(feeder.put(larger.data(), 7, 5, 28, FrameFeeder::PixelOrder::Bgrx),
              FrameFeeder::Stored::Next);
    picture = taken(feeder);
    EXPECT_EQ(picture.size(), 16u);
    EXPECT_EQ(picture[0], 9);

    // Shrunk so far that the area lies off it: nothing kept, the last picture stays.
    auto tiny = frame(1, 1, 4, 7, 7, 7);
    EXPECT_EQ(feeder.put(tiny.data(), 1, 1, 4, FrameFeeder::PixelOrder::Bgrx),
              FrameFeeder::Stored::OffArea);
    EXPECT_EQ(taken(feeder)[0], 9);
}

TEST(FrameFeeder, AnAreaOffTheFirstFrameKeepsNothing) {
    FrameFeeder feeder(6, {2000, 0, 100, 100});
    auto pixels = frame(4, 4, 16, 1, 1, 1);
    EXPECT_EQ(feeder.put(pixels.data(), 4, 4, 16, FrameFeeder::PixelOrder::Bgrx),
              FrameFeeder::Stored::OffArea);
    // The next frame that the area lies on is the first.
    auto larger = frame(2100, 1, 8400, 1, 1, 1);
    EXPECT_EQ(feeder.put(larger.data(), 2100, 1, 8400, FrameFeeder::PixelOrder::Bgrx),
              FrameFeeder::Stored::First);
}

TEST(FrameFeeder, ImemOptionsDescribeThePicturesInDecimal) {
    FrameFeeder feeder(12.5, {});
    auto pixels = frame(3, 2, 12, 0, 0, 0);
    feeder.put(pixels.data(), 3, 2, 12, FrameFeeder::PixelOrder::Bgrx);
    const auto options = feeder.imemOptions();
    ASSERT_EQ(options.size(), 8u);
    const std::u16string data = u":imem-data=" + [&] {
        const auto text = std::to_string(reinterpret_cast<std::uintptr_t>(&feeder));
        return std::u16string(text.begin(), text.end());
    }();
    EXPECT_EQ(options[2], data);
    EXPECT_EQ(Lines(options.begin() + 3, options.end()),
              (Lines{u":imem-cat=2", u":imem-codec=RV32", u":imem-width=3", u":imem-height=2",
                     u":imem-fps=12500/1000"}));
}

}  // namespace
