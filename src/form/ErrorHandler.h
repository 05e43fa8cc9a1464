#pragma once

#include <exception>

#include "form/FormView.h"
#include "messages/Messages.h"
#include "messages/UserError.h"

// The application's one handler for an error that ends a user's command or the handling of an
// event: the error box with its message, and the program runs on. Every call from a shell into
// the core passes through it, so that no exception leaves through a window procedure or an event
// handler of the window system.
class ErrorHandler {
public:
    explicit ErrorHandler(FormView& view) : view_(view) {}

    template <typename Action>
    void operator()(Action&& action) noexcept {
        try {
            action();
        } catch (const UserError& error) {
            view_.showBox(BoxKind::Error, error.what());
        } catch (const std::exception& error) {
            view_.showBox(BoxKind::Error, Messages::unexpectedError(error.what()));
        }
    }

private:
    FormView& view_;
};
