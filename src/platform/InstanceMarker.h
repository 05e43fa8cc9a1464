#pragma once

#include <string>

// A named object that marks "an instance runs in this session". It is held until the process
// ends, however it ends, and is never released by hand.
class InstanceMarker {
public:
    enum class Result { Created, AlreadyExists, Failed };
    static Result create();
    // After create() gave Failed: the text for the user, in UTF-8. "Memory error!", followed
    // where this platform knows it by why the marker could not be made, so that the user can act.
    static std::string failureText();
};
