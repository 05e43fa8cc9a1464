/*
 * Wires the portable form together. Player events move onto the UI thread through the loop and
 * reach Broadcast inside the error handler; the shell's load, save and tray-click entries use the
 * same handler. Members are built in declaration order, so errors_ and the player exist before
 * broadcast_ takes references to them.
 */
#include "form/DeskcastForm.h"

#include "form/EventLoop.h"
#include "form/FormView.h"
#include "options/OptionFile.h"
#include "options/OptionList.h"

DeskcastForm::DeskcastForm(TPasLibVlc& library, FormView& view, EventLoop& loop,
                           OptionFileLocation optionFile, Broadcast::CaptureChoice chooseCapture)
    : view_(view),
      loop_(loop),
      errors_(view),
      optionFile_(std::move(optionFile)),
      PasLibVlcPlayer1(
          library, [&view] { return view.videoWindow(); },
          [this](int eventType) {
              // libvlc calls this on its own threads; posting runs playerEvent on the UI thread
              // instead.
              loop_.post([this, eventType] {
                  errors_([this, eventType] { broadcast_.playerEvent(eventType); });
              });
          }),
      broadcast_(PasLibVlcPlayer1, view, loop, errors_, std::move(chooseCapture)) {}

void DeskcastForm::FormCreate() {
    // A text the editor cannot take counts as an unreadable file.
    if (!view_.setEditorText(OptionFile::load(optionFile_.file))) {
        // Reached only when the editor refused the loaded text; the result of this second call is
        // not checked.
        view_.setEditorText(OptionList::defaults().text());
    }
}

void DeskcastForm::Save2Click() {
    errors_([this] { OptionFile::save(optionFile_, view_.editorText()); });
}

void DeskcastForm::TrayIcon1Click() {
    errors_([this] { broadcast_.toggle(); });
}
