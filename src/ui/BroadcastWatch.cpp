#include "ui/BroadcastWatch.h"

#include <vector>

#include "app/Messages.h"
#include "stream/LibVlcLog.h"
#include "stream/TPasLibVlcPlayer.h"
#include "ui/DeskcastForm.h"
#include "ui/FormView.h"

namespace {
// Enough of libvlc's own words to say why, few enough for a message box.
constexpr std::size_t kLinesShown = 6;
}  // namespace

BroadcastWatch::BroadcastWatch(TPasLibVlcPlayer& player, FormView& view)
    : player_(player), view_(view) {}

void BroadcastWatch::Started() {
    watching_ = true;
    playing_ = false;
    ticksWithoutPlaying_ = 0;
    setTimer(true);
}

void BroadcastWatch::Stopped() {
    watching_ = false;
    setTimer(false);
}

void BroadcastWatch::PlayerEvent(int eventType) {
    if (!watching_) return;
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

void BroadcastWatch::TimerTick() {
    if (!watching_) return;
    if (player_.Log().outputFailed()) return fail(Messages::kReasonOutputFailed);
    // Once playing, a change comes with an event: no need to ask libvlc each second.
    if (playing_) return;
    checkState();
    if (watching_ && !playing_ && ++ticksWithoutPlaying_ >= kStartGraceTicks) {
        fail(Messages::kReasonNeverPlayed);
    }
}

void BroadcastWatch::checkState() {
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

void BroadcastWatch::fail(const char* reason) {
    Stopped();
    player_.Stop();
    view_.setTrayPicture(DeskcastForm::kPlay);
    view_.setTrayHint(Messages::kTrayHintStopped);
    // The icon already tells the truth; one box is enough to say why.
    if (boxOpen_) return;
    boxOpen_ = true;
    view_.showErrorBox(std::string(Messages::kBroadcastStopped) + ": " + reason + "\n\n" +
                       reasonsFromLibVlc());
    boxOpen_ = false;
}

// The last few errors libvlc logged for this broadcast, or its warnings when it logged no error.
std::string BroadcastWatch::reasonsFromLibVlc() const {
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

void BroadcastWatch::setTimer(bool running) {
    if (timerRunning_ == running) return;
    timerRunning_ = running;
    view_.setWatchTimer(running);
}
