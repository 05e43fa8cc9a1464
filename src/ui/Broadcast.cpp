#include "ui/Broadcast.h"

#include <vector>

#include "app/Messages.h"
#include "platform/DesktopSession.h"
#include "stream/LibVlcLog.h"
#include "stream/TPasLibVlcPlayer.h"
#include "ui/ErrorHandler.h"
#include "ui/EventLoop.h"
#include "ui/FormView.h"

namespace {
constexpr std::chrono::seconds kTickInterval{1};
// Enough of libvlc's own words to say why, few enough for a message box.
constexpr std::size_t kLinesShown = 6;
}  // namespace

Broadcast::Broadcast(TPasLibVlcPlayer& player, FormView& view, EventLoop& loop,
                     ErrorHandler& errors, std::function<void()> start)
    : player_(player), view_(view), loop_(loop), errors_(errors), start_(std::move(start)) {}

Broadcast::~Broadcast() {
    if (running_) loop_.stopTimer();
}

void Broadcast::Toggle() {
    // libvlc reports playing only some time after a start: asking it would make a click during
    // that time start again instead of stopping, against what the icon shows.
    if (running_) {
        stop();
    } else {
        start();
    }
}

void Broadcast::start() {
    warnOfPartialCaptureOnce();
    start_();
    running_ = true;
    playing_ = false;
    ticksWithoutPlaying_ = 0;
    loop_.startTimer(kTickInterval, [this] { errors_([this] { tick(); }); });
    view_.setTrayPicture(TrayPicture::Pause);
    view_.setTrayHint(Messages::kTrayHintStarted);
}

void Broadcast::stop() {
    running_ = false;
    loop_.stopTimer();
    player_.Stop();
    view_.setTrayPicture(TrayPicture::Play);
    view_.setTrayHint(Messages::kTrayHintStopped);
}

void Broadcast::warnOfPartialCaptureOnce() {
    if (warnedOfPartialCapture_ || !DesktopSession::isWayland()) return;
    warnedOfPartialCapture_ = true;
    view_.showBox(BoxKind::Warning, Messages::kWaylandCapture);
}

void Broadcast::PlayerEvent(int eventType) {
    if (!running_) return;
    switch (eventType) {
        case libvlc_MediaPlayerPlaying:
            playing_ = true;
            break;
        // Also posted for a media that a stop or a new start replaced: the state tells.
        case libvlc_MediaPlayerStopped:
        case libvlc_MediaPlayerEndReached:
        case libvlc_MediaPlayerEncounteredError:
            checkState();
            break;
    }
}

void Broadcast::tick() {
    if (!running_) return;
    if (player_.Log().outputFailed()) return fail(Messages::kReasonOutputFailed);
    // Once playing, a change comes with an event: no need to ask libvlc each second.
    if (playing_) return;
    checkState();
    if (running_ && !playing_ && ++ticksWithoutPlaying_ >= kStartGraceTicks) {
        fail(Messages::kReasonNeverPlayed);
    }
}

void Broadcast::checkState() {
    switch (player_.State()) {
        case libvlc_Playing:
            playing_ = true;
            break;
        case libvlc_Error:
            fail(Messages::kReasonError);
            break;
        case libvlc_Ended:
        case libvlc_Stopped:
            fail(Messages::kReasonEnded);
            break;
    }
}

void Broadcast::fail(const char* reason) {
    stop();
    view_.showBox(BoxKind::Error, std::string(Messages::kBroadcastStopped) + ": " + reason +
                                      "\n\n" + reasonsFromLibVlc());
}

// The last few errors libvlc logged for this broadcast, or its warnings when it logged no error.
std::string Broadcast::reasonsFromLibVlc() const {
    const auto lines = player_.Log().lines();
    std::vector<const LibVlcLog::Line*> errors, warnings;
    for (const auto& line : lines) {
        (line.level >= LIBVLC_ERROR ? errors : warnings).push_back(&line);
    }
    const auto& shown = errors.empty() ? warnings : errors;
    if (shown.empty()) return Messages::kNoReasonFromLibVlc;
    std::string text = Messages::kLibVlcSaid;
    const std::size_t first = shown.size() > kLinesShown ? shown.size() - kLinesShown : 0;
    for (std::size_t i = first; i < shown.size(); ++i) text += "\n" + shown[i]->text;
    return text;
}
