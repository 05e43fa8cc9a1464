#include "ui/DeskcastForm.h"

#include "app/ErrorBoxText.h"
#include "app/Messages.h"
#include "options/OptionFile.h"
#include "options/OptionList.h"
#include "platform/DesktopSession.h"
#include "ui/FormView.h"

DeskcastForm::DeskcastForm(TPasLibVlc& library, FormView& view, OptionFileLocation optionFile)
    : view_(view),
      optionFile_(std::move(optionFile)),
      PasLibVlcPlayer1(
          library, [&view] { return view.videoWindow(); },
          [&view](int eventType) { view.postPlayerEvent(eventType); }),
      watch_(PasLibVlcPlayer1, view) {
    // The player's Playing event needs no handler of its own: the watch follows every event.
    PasLibVlcPlayer1.OnMediaPlayerPlaying = [] {};
}

template <typename Handler>
void DeskcastForm::reportingErrors(Handler handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        view_.showErrorBox(ErrorBoxText::from(error.what()));
    }
}

void DeskcastForm::FormCreate() {
    // A text the editor cannot take counts as an unreadable file.
    if (!view_.setEditorText(OptionFile::load(optionFile_.file))) {
        view_.setEditorText(OptionList::defaults().text());
    }
}

void DeskcastForm::Save2Click() {
    reportingErrors([this] { OptionFile::save(optionFile_, view_.editorText()); });
}

void DeskcastForm::TrayIcon1Click() {
    reportingErrors([this] {
        // libvlc reports playing only some time after a start: asking it would make a click
        // during that time start again instead of stopping, against what the icon shows.
        if (watch_.Watching()) {
            watch_.Stopped();
            PasLibVlcPlayer1.Stop();
            view_.setTrayPicture(kPlay);
            view_.setTrayHint(Messages::kTrayHintStopped);
        } else {
            warnOfPartialCaptureOnce();
            try {
                Play(u"screen://");
            } catch (...) {
                // Whatever ran before has been replaced all the same.
                watch_.Stopped();
                throw;
            }
            watch_.Started();
            view_.setTrayPicture(kPause);
            view_.setTrayHint(Messages::kTrayHintStarted);
        }
    });
}

void DeskcastForm::warnOfPartialCaptureOnce() {
    if (warnedOfPartialCapture_ || !DesktopSession::isWayland()) return;
    warnedOfPartialCapture_ = true;
    view_.showErrorBox(Messages::kWaylandCapture);
}

void DeskcastForm::DispatchPlayerEvent(int eventType) {
    PasLibVlcPlayer1.DispatchEvent(eventType);
    watch_.PlayerEvent(eventType);
}

void DeskcastForm::Play(const std::u16string& mrl) {
    PasLibVlcPlayer1.MediaOptions.clear();
    for (auto& line : OptionList(view_.editorText()).lines()) {
        if (!OptionList::isCommentLine(line))
            PasLibVlcPlayer1.MediaOptions.push_back(std::move(line));
    }
    PasLibVlcPlayer1.Play(mrl);
}
