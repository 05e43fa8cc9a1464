#include "form/Broadcast.h"

#include <algorithm>
#include <vector>

#include "form/ErrorHandler.h"
#include "form/EventLoop.h"
#include "form/FormView.h"
#include "messages/BoxText.h"
#include "messages/Messages.h"
#include "options/OptionList.h"
#include "stream/LibVlcLog.h"
#include "stream/TPasLibVlcPlayer.h"
#include "stream/UdpDestination.h"
#include "unicode/UnicodeText.h"

namespace {
constexpr std::chrono::seconds kTickInterval{1};
// Enough of libvlc's own words to say why, few and short enough for a message box.
constexpr std::size_t kLinesShown = 6;
constexpr std::size_t kLineWidthShown = 2 * BoxText::kRowWidth;
// Enough to find the cut lines in the editor, few enough for a message box.
constexpr std::size_t kCutLinesNamed = 5;
}  // namespace

Broadcast::Broadcast(TPasLibVlcPlayer& player, FormView& view, EventLoop& loop,
                     ErrorHandler& errors, CaptureChoice chooseCapture)
    : player_(player),
      view_(view),
      loop_(loop),
      errors_(errors),
      chooseCapture_(std::move(chooseCapture)) {}

Broadcast::~Broadcast() {
    if (!running_) return;
    loop_.stopTimer();
    // Ends the feed of a capture of our own, so that the player's teardown need not wait for it.
    capture_->close();
}

void Broadcast::toggle() {
    // libvlc reports playing only some time after a start: asking it would make a click during
    // that time start again instead of stopping, against what the icon shows.
    if (running_) {
        stop();
    } else {
        start();
    }
}

void Broadcast::start() {
    std::vector<std::size_t> cutLines;
    const auto lines = OptionList(view_.editorText()).lines(&cutLines);
    std::vector<std::u16string> optionLines;
    for (const auto& line : lines) {
        if (!OptionList::isCommentLine(line)) optionLines.push_back(line);
    }
    startWarnings_.clear();
    CaptureSource& capture = chooseCapture_();
    const auto media = capture.open(
        optionLines,
        {[this](CaptureSource::Media ready) { onCaptureReady(ready); },
         [this](std::string sentence) { errors_([&] { onCaptureFailed(sentence); }); }});
    capture_ = &capture;
    if (media) {
        try {
            play(*media);
        } catch (...) {
            capture.close();
            throw;
        }
    }
    running_ = true;
    awaitingCapture_ = !media;
    warnOfCutLines(lines, cutLines);
    if (media) startWatch();
    view_.setTrayPicture(TrayPicture::Pause);
    view_.setTrayHint(Messages::kTrayHintStarted);
}

void Broadcast::play(const CaptureSource::Media& media) {
    if (!media.wholeDesktop) warnOfPartialCaptureOnce();
    player_.MediaOptions = media.options;
    player_.Play(media.mrl);
}

void Broadcast::startWatch() {
    playing_ = false;
    ticksNotSending_ = 0;
    sendErrorsSeen_ = 0;
    ticksWithSendErrors_ = 0;
    unreachable_ = false;
    warnedOfMissingSound_ = false;
    warnedOfSrt_ = false;
    loop_.startTimer(kTickInterval, [this] { errors_([this] { tick(); }); });
}

// The icon has shown the broadcast running since the click: a player that cannot start now
// puts it back, and the error box says why.
void Broadcast::onCaptureReady(const CaptureSource::Media& media) {
    errors_([&] {
        if (!awaitingCapture_) return;
        awaitingCapture_ = false;
        try {
            play(media);
        } catch (...) {
            stop();
            throw;
        }
        startWatch();
    });
}

void Broadcast::onCaptureFailed(const std::string& sentence) {
    if (!running_) return;
    stop();
    view_.showBox(BoxKind::Error, sentence);
}

// The cut stays, as files saved with such lines rely on it; but a cut destination sends
// somewhere else without a word, so the user learns which lines were cut.
void Broadcast::warnOfCutLines(const std::vector<std::u16string>& lines,
                               const std::vector<std::size_t>& cutLines) {
    std::vector<std::size_t> given;
    for (const std::size_t position : cutLines) {
        if (!OptionList::isCommentLine(lines[position])) given.push_back(position);
    }
    if (given.empty()) return;
    const std::size_t named = std::min(given.size(), kCutLinesNamed);
    std::vector<std::string> starts;
    for (std::size_t i = 0; i < named; ++i) {
        starts.push_back(Messages::cutOptionLine(
            given[i] + 1, UnicodeText::toUtf8(lines[given[i]].substr(0, kCutLineStartShown))));
    }
    warn(Messages::longOptionLines(starts, given.size() - named));
}

// A start that warns twice says both in one box: a box of a kind takes the place of the last.
void Broadcast::warn(const std::string& warning) {
    startWarnings_ += (startWarnings_.empty() ? "" : "\n\n") + warning;
    view_.showBox(BoxKind::Warning, startWarnings_);
}

void Broadcast::stop() {
    running_ = false;
    awaitingCapture_ = false;
    loop_.stopTimer();
    // Before the player: a capture of our own ends its feed, so the player stops at once.
    capture_->close();
    player_.stop();
    view_.setTrayPicture(TrayPicture::Play);
    view_.setTrayHint(Messages::kTrayHintStopped);
}

void Broadcast::warnOfPartialCaptureOnce() {
    if (warnedOfPartialCapture_) return;
    warnedOfPartialCapture_ = true;
    warn(Messages::kWaylandCapture);
}

void Broadcast::playerEvent(int eventType) {
    // While the capture is prepared, the player's events are those of an earlier broadcast.
    if (!running_ || awaitingCapture_) return;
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
    // Once playing, a change of state comes with an event: no need to ask libvlc each second.
    if (!playing_) checkState();
    if (running_) checkOutput();
    if (running_) followSendErrors();
    if (running_) warnOfMissingSound();
    if (running_) warnOfSrt();
}

// libvlc opens the input's slaves once the capture runs, and goes on without those it cannot
// open: receivers get a stream without sound, and the icon shows nothing wrong.
void Broadcast::warnOfMissingSound() {
    if (warnedOfMissingSound_) return;
    const auto sources = player_.log().slavesNotAdded();
    if (sources.empty()) return;
    warnedOfMissingSound_ = true;
    warn(Messages::noSound(sources));
}

void Broadcast::warnOfSrt() {
    if (warnedOfSrt_ || !player_.log().sendsOverSrt()) return;
    warnedOfSrt_ = true;
    warn(Messages::kSrtSendsNothing);
}

// libvlc makes the stream output and names its destinations before it reports playing, and the
// capture hands over its picture soon after.
void Broadcast::checkOutput() {
    const LibVlcLog& log = player_.log();
    if (log.outputFailed()) return fail(Messages::kReasonOutputFailed);
    for (const auto& destination : log.udpDestinations()) {
        if (UdpDestination::port(destination) == 0) {
            return fail(Messages::reasonPortZero(destination));
        }
    }
    if (playing_ && !log.streamOutputMade()) return fail(Messages::kReasonNoStreamOutput);
    if (playing_ && log.trackReachedOutput()) return;
    if (++ticksNotSending_ >= kStartGraceTicks) {
        fail(playing_ ? Messages::kReasonNothingCaptured : Messages::kReasonNeverPlayed);
    }
}

// libvlc logs each datagram the network refuses; a tick without one means they leave again.
void Broadcast::followSendErrors() {
    const std::uint64_t errors = player_.log().sendErrors();
    ticksWithSendErrors_ = errors != sendErrorsSeen_ ? ticksWithSendErrors_ + 1 : 0;
    sendErrorsSeen_ = errors;
    showUnreachable(ticksWithSendErrors_ >= kUnreachableTicks);
}

void Broadcast::showUnreachable(bool unreachable) {
    if (unreachable == unreachable_) return;
    unreachable_ = unreachable;
    view_.setTrayHint(unreachable ? Messages::kTrayHintUnreachable : Messages::kTrayHintStarted);
}

void Broadcast::checkState() {
    switch (player_.state()) {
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

void Broadcast::fail(const std::string& reason) {
    stop();
    view_.showBox(BoxKind::Error,
                  Messages::broadcastStopped(reason) + "\n\n" + reasonsFromLibVlc());
}

// The last few errors libvlc logged for this broadcast; without one, the reason above, what the
// watch saw, is the whole story.
std::string Broadcast::reasonsFromLibVlc() const {
    const auto errors = player_.log().errors();
    const std::size_t first = errors.size() > kLinesShown ? errors.size() - kLinesShown : 0;
    std::vector<std::string> shown;
    for (std::size_t i = first; i < errors.size(); ++i) {
        shown.push_back(BoxText::cut(errors[i], kLineWidthShown));
    }
    return Messages::libVlcSaid(shown);
}
