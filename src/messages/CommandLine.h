#pragma once

#include <string>
#include <vector>

// What the Linux program's arguments ask for. Decided before anything starts, so that --help and
// --version need no display and touch neither the instance marker nor libvlc.
class CommandLine {
public:
    enum class Action {
        Run,    // no argument, or only the session manager's own
        Print,  // --help or --version: `text` goes to standard output, exit code 0
        Refuse  // anything else: `text` goes to standard error, exit code kRefusedExitCode
    };
    static constexpr int kRefusedExitCode = 2;

    // `arguments` without the program's own name.
    static CommandLine parse(const std::vector<std::string>& arguments);

    Action action = Action::Run;
    std::string text;
};
