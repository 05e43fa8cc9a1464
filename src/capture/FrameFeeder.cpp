#include "capture/FrameFeeder.h"

#include <cmath>
#include <cstring>

namespace {

// A feeder that fell this far behind (a machine under load) starts its clock again rather than
// hand out a burst of late pictures.
constexpr std::chrono::seconds kFarBehind{1};
constexpr std::size_t kBytesPerPixel = 4;

// libvlc's imem input: a non-zero answer ends the stream.
int imemGet(void* feeder, const char*, std::int64_t* dts, std::int64_t* pts, unsigned* flags,
            std::size_t* bytes, void** buffer) {
    const auto picture = static_cast<FrameFeeder*>(feeder)->take();
    if (!picture) return 1;
    *dts = *pts = picture->microseconds;
    *flags = 0;
    *bytes = picture->bytes;
    *buffer = const_cast<std::uint8_t*>(picture->pixels);
    return 0;
}

void imemRelease(void* feeder, const char*, std::size_t, void*) {
    static_cast<FrameFeeder*>(feeder)->release();
}

std::u16string option(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

// libvlc parses these numbers with strtoll's base 0: decimal text is the safe form.
template <typename Pointer>
std::string address(Pointer pointer) {
    return std::to_string(reinterpret_cast<std::uintptr_t>(pointer));
}

// A rate as libvlc reads it: "6/1", or thousandths for a fractional rate.
std::string rational(double fps) {
    if (fps == std::floor(fps)) return std::to_string(static_cast<long long>(fps)) + "/1";
    return std::to_string(std::llround(fps * 1000)) + "/1000";
}

}  // namespace

FrameFeeder::FrameFeeder(double fps, CaptureArea area, FeederClock& clock)
    : fps_(fps), area_(area), clock_(clock) {}

FrameFeeder::Stored FrameFeeder::put(const std::uint8_t* pixels, int width, int height,
                                     std::size_t stride, PixelOrder order) {
    const auto covered = area_.within(width, height);
    if (covered.empty()) return Stored::OffArea;
    std::lock_guard<std::mutex> held(lock_);
    const bool first = width_ == 0;
    if (first) {
        width_ = covered.width;
        height_ = covered.height;
        picture_.resize(static_cast<std::size_t>(width_) * height_ * kBytesPerPixel);
    }
    copyScaled(pixels, stride, covered, order);
    return first ? Stored::First : Stored::Next;
}

// Nearest pixel: cheap, and exact whenever the size has not changed, which is nearly always.
void FrameFeeder::copyScaled(const std::uint8_t* pixels, std::size_t stride,
                             CaptureArea::Rectangle from, PixelOrder order) {
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * kBytesPerPixel;
    const bool sameWidth = from.width == width_;
    std::vector<std::size_t> columns;
    if (!sameWidth || order != PixelOrder::Bgrx) {
        columns.resize(width_);
        for (int x = 0; x < width_; ++x) {
            columns[x] =
                (from.x + static_cast<std::size_t>(x) * from.width / width_) * kBytesPerPixel;
        }
    }
    for (int y = 0; y < height_; ++y) {
        const std::size_t sourceRow = from.y + static_cast<std::size_t>(y) * from.height / height_;
        const std::uint8_t* source = pixels + sourceRow * stride;
        std::uint8_t* target = picture_.data() + y * rowBytes;
        if (columns.empty()) {
            std::memcpy(target, source + static_cast<std::size_t>(from.x) * kBytesPerPixel,
                        rowBytes);
            continue;
        }
        const bool swap = order == PixelOrder::Rgbx;
        for (int x = 0; x < width_; ++x, target += kBytesPerPixel) {
            const std::uint8_t* pixel = source + columns[x];
            target[0] = pixel[swap ? 2 : 0];
            target[1] = pixel[1];
            target[2] = pixel[swap ? 0 : 2];
            target[3] = 0xFF;
        }
    }
}

void FrameFeeder::end() {
    {
        std::lock_guard<std::mutex> held(lock_);
        ended_ = true;
    }
    wake_.notify_all();
}

std::optional<FrameFeeder::Picture> FrameFeeder::take() {
    std::unique_lock<std::mutex> held(lock_);
    const auto tick = std::chrono::duration_cast<FeederClock::TimePoint::duration>(
        std::chrono::duration<double>(1.0 / fps_));
    // Signed: an unsigned count would make every moment before the due one look far behind.
    const std::int64_t ticks = ticks_;
    const auto now = clock_.now();
    if (ticks == 0) {
        start_ = now;
        // libvlc's clock, which stamps the other sources of the broadcast: a sound slave's stamps
        // far from the pictures' leave libvlc's input unable to place either, and nothing is sent.
        // On Linux both are the monotonic clock in microseconds.
        firstStamp_ =
            std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    }
    auto due = start_ + tick * ticks;
    if (now - due > kFarBehind) {
        start_ = now - tick * ticks;
        due = now;
    }
    while (!ended_ && clock_.now() < due) clock_.waitUntil(held, wake_, due);
    if (ended_) return std::nullopt;
    const auto microseconds = firstStamp_ + std::llround(ticks * 1e6 / fps_);
    ++ticks_;
    // Lent in place: the lock stays held until libvlc has copied the picture (release()).
    held.release();
    return Picture{picture_.data(), picture_.size(), microseconds};
}

void FrameFeeder::release() { lock_.unlock(); }

std::vector<std::u16string> FrameFeeder::imemOptions() const {
    std::lock_guard<std::mutex> held(lock_);
    return {option(":imem-get=" + address(&imemGet)),
            option(":imem-release=" + address(&imemRelease)),
            option(":imem-data=" + address(this)),
            option(":imem-cat=2"),  // video
            option(":imem-codec=RV32"),
            option(":imem-width=" + std::to_string(width_)),
            option(":imem-height=" + std::to_string(height_)),
            option(":imem-fps=" + rational(fps_))};
}
