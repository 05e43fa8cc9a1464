#include "capture/portal/PortalCapture.h"

#include <algorithm>
#include <stdexcept>

#include "capture/portal/ScreenCastToken.h"
#include "messages/Messages.h"

namespace {

// A desktop shows its first frame within a fraction of a second; the rest is for a busy machine.
constexpr std::chrono::seconds kFirstFrameWithin{10};
constexpr std::chrono::seconds kPausedAtMost{3};
// Frames a second asked of the desktop: twice the broadcast's rate, so that the newest frame is
// fresh at each tick rather than beating against it (at the same rate the two clocks drift and
// ticks repeat a frame), and no more, as each frame costs the desktop its drawing and us a copy;
// beyond a common screen's refresh only when the broadcast itself asks for more.
constexpr double kFramesPerTick = 2;
constexpr double kScreenRefresh = 30;

double framesAskedFor(double fps) {
    return std::max(fps, std::min(kFramesPerTick * fps, kScreenRefresh));
}

}  // namespace

PortalCapture::PortalCapture() {
    firstFrameDue_.setSingleShot(true);
    firstFrameDue_.setInterval(kFirstFrameWithin);
    connect(&firstFrameDue_, &QTimer::timeout, this,
            [this] { fail(Messages::kScreenShareNoPicture); });
    pausedTooLong_.setSingleShot(true);
    pausedTooLong_.setInterval(kPausedAtMost);
    connect(&pausedTooLong_, &QTimer::timeout, this, [this] { fail(Messages::kScreenShareEnded); });
}

PortalCapture::~PortalCapture() { close(); }

std::optional<CaptureSource::Media> PortalCapture::open(
    const std::vector<std::u16string>& optionLines, Callbacks callbacks) {
    close();
    settings_ = CaptureSettings::fromOptionLines(optionLines);
    callbacks_ = std::move(callbacks);
    // The player has stopped reading the last feeder: it stops before its capture is opened again.
    feeder_ = std::make_unique<FrameFeeder>(settings_.fps, settings_.area);
    auto unshared = [this, optionLines] {
        if (auto ready = callbacks_.ready) ready(*withoutSharing_.open(optionLines, {}));
    };
    portal_.open(
        settings_.cursorShown, QString::fromStdString(ScreenCastToken::load()),
        {unshared,
         [this](int remote, quint32 node, QString token) { onStarted(remote, node, token); },
         [this] {
             // The user may choose another monitor next time.
             ScreenCastToken::forget();
             fail(Messages::kScreenShareRefused);
         },
         [this](QString words) { fail(Messages::screenShareFailed(words.toStdString())); },
         [this] { fail(ready_ ? Messages::kScreenShareEnded : Messages::screenShareFailed("")); }});
    return std::nullopt;
}

void PortalCapture::close() {
    ++generation_;
    firstFrameDue_.stop();
    pausedTooLong_.stop();
    stream_.reset();
    if (feeder_) feeder_->end();
    portal_.close();
    callbacks_ = {};
    ready_ = false;
}

void PortalCapture::onStarted(int pipeWireRemote, quint32 node, const QString& restoreToken) {
    if (!restoreToken.isEmpty()) ScreenCastToken::store(restoreToken.toStdString());
    const auto generation = generation_;
    try {
        stream_ = std::make_unique<PipeWireStream>(pipeWireRemote, node,
                                                   framesAskedFor(settings_.fps), *feeder_,
                                                   [this, generation](PipeWireStream::Event event) {
                                                       QMetaObject::invokeMethod(
                                                           this,
                                                           [this, generation, event] {
                                                               if (generation == generation_)
                                                                   onStreamEvent(event);
                                                           },
                                                           Qt::QueuedConnection);
                                                   });
    } catch (const std::runtime_error& error) {
        fail(Messages::screenShareFailed(error.what()));
        return;
    }
    firstFrameDue_.start();
}

void PortalCapture::onStreamEvent(PipeWireStream::Event event) {
    switch (event) {
        case PipeWireStream::Event::FirstFrame: {
            firstFrameDue_.stop();
            ready_ = true;
            Media media{u"imem://", settings_.otherLines, true};
            const auto feed = feeder_->imemOptions();
            media.options.insert(media.options.end(), feed.begin(), feed.end());
            if (auto ready = callbacks_.ready) ready(std::move(media));
            break;
        }
        case PipeWireStream::Event::OffArea:
            fail(Messages::broadcastStopped(Messages::kReasonNothingCaptured));
            break;
        case PipeWireStream::Event::Paused:
            pausedTooLong_.start();
            break;
        case PipeWireStream::Event::Streaming:
            pausedTooLong_.stop();
            break;
        case PipeWireStream::Event::Ended:
            fail(ready_ ? Messages::kScreenShareEnded
                        : Messages::screenShareFailed(Messages::kPipeWireStreamEnded));
            break;
    }
}

// A copy runs: the callback closes this capture, and with it the callbacks held.
void PortalCapture::fail(const std::string& sentence) {
    if (auto failed = callbacks_.failed) failed(sentence);
}
