#pragma once

// A named object that marks "an instance runs in this session". It is held until the process
// ends, however it ends, and is never released by hand.
class InstanceMarker {
public:
    enum class Result { Created, AlreadyExists, Failed };
    static Result create();
};
