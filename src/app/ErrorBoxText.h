#pragma once

#include <string>

class ErrorBoxText {
public:
    // The error box ends a message with "." unless its last character already sorts at or
    // before "." (so "!" and "." stay as they are).
    static std::string from(const std::string& message);
};
