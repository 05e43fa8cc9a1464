#include "ui/DeskcastForm.h"

#include "app/Messages.h"
#include "options/OptionFile.h"
#include "options/OptionList.h"
#include "text/UnicodeText.h"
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
    std::vector<std::size_t> cutLines;
    const auto lines = OptionList(view_.editorText()).lines(&cutLines);
    for (const auto& line : lines) {
        if (!OptionList::isCommentLine(line)) PasLibVlcPlayer1.MediaOptions.push_back(line);
    }
    PasLibVlcPlayer1.Play(mrl);
    warnOfCutLines(lines, cutLines);
}

// The cut stays, as files saved with such lines rely on it; but a cut destination sends
// somewhere else without a word, so the user learns which lines were cut.
void DeskcastForm::warnOfCutLines(const std::vector<std::u16string>& lines,
                                  const std::vector<std::size_t>& cutLines) {
    std::string message;
    for (const std::size_t position : cutLines) {
        if (OptionList::isCommentLine(lines[position])) continue;
        message += "\nline " + std::to_string(position + 1) + ": " +
                   UnicodeText::toUtf8(lines[position].substr(0, kCutLineStartShown)) + "...";
    }
    if (!message.empty()) view_.showBox(BoxKind::Warning, Messages::kLongOptionLines + message);
}
