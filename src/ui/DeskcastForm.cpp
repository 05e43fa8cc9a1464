#include "ui/DeskcastForm.h"

#include "options/OptionFile.h"
#include "options/OptionList.h"
#include "ui/EventLoop.h"
#include "ui/FormView.h"

DeskcastForm::DeskcastForm(TPasLibVlc& library, FormView& view, EventLoop& loop,
                           OptionFileLocation optionFile)
    : view_(view),
      loop_(loop),
      errors_(view),
      optionFile_(std::move(optionFile)),
      PasLibVlcPlayer1(
          library, [&view] { return view.videoWindow(); },
          [this](int eventType) {
              loop_.post([this, eventType] {
                  errors_([this, eventType] { DispatchPlayerEvent(eventType); });
              });
          }),
      broadcast_(PasLibVlcPlayer1, view, loop, errors_, [this] { Play(u"screen://"); }) {
    // The player's Playing event needs no handler of its own: the broadcast follows every event.
    PasLibVlcPlayer1.OnMediaPlayerPlaying = [] {};
}

void DeskcastForm::FormCreate() {
    // A text the editor cannot take counts as an unreadable file.
    if (!view_.setEditorText(OptionFile::load(optionFile_.file))) {
        view_.setEditorText(OptionList::defaults().text());
    }
}

void DeskcastForm::Save2Click() {
    errors_([this] { OptionFile::save(optionFile_, view_.editorText()); });
}

void DeskcastForm::TrayIcon1Click() {
    errors_([this] { broadcast_.Toggle(); });
}

void DeskcastForm::DispatchPlayerEvent(int eventType) {
    PasLibVlcPlayer1.DispatchEvent(eventType);
    broadcast_.PlayerEvent(eventType);
}

void DeskcastForm::Play(const std::u16string& mrl) {
    PasLibVlcPlayer1.MediaOptions.clear();
    for (auto& line : OptionList(view_.editorText()).lines()) {
        if (!OptionList::isCommentLine(line))
            PasLibVlcPlayer1.MediaOptions.push_back(std::move(line));
    }
    PasLibVlcPlayer1.Play(mrl);
}
