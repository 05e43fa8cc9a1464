#pragma once

#include <string>

// A named object that marks "an instance runs in this session". It is held until the process
// ends, however it ends, and is never released by hand.
namespace InstanceMarker {

enum class Result { Created, AlreadyExists, Failed };
struct Outcome {
    Result result;
    // After Failed, why the marker could not be made, for the user in UTF-8; empty where this
    // platform cannot tell.
    std::string reason = {};
};
Outcome create();

}  // namespace InstanceMarker
