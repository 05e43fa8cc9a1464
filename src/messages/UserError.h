#pragma once

#include <stdexcept>
#include <string>

// A failure whose message (UTF-8) is meant for the user as it stands; the shell shows it in the
// error box.
class UserError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
