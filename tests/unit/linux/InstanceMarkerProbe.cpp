// Takes the instance marker as the program does and prints the outcome, and after a failure the
// text for the user on one line ("\n" for each line break). With "hold" it keeps the marker until
// its standard input closes, standing in for a running first instance. With "stranger" it first
// becomes another user. With "wait" it takes the marker only once a byte arrives on its standard
// input, so that a test can start several at one moment.
#include <sched.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "messages/Messages.h"
#include "platform/InstanceMarker.h"

namespace {
bool becomeStranger() {
    const std::string uid = std::to_string(getuid()), gid = std::to_string(getgid());
    if (unshare(CLONE_NEWUSER) != 0) return false;
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "4242424 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "4242424 " << gid << " 1";
    return getuid() == 4242424;
}
}  // namespace

int main(int argc, char* argv[]) {
    bool hold = false, wait = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "hold") == 0) hold = true;
        if (std::strcmp(argv[i], "wait") == 0) wait = true;
        if (std::strcmp(argv[i], "stranger") == 0 && !becomeStranger()) {
            std::printf("cannot become a stranger\n");
            return 1;
        }
    }
    char byte;
    if (wait && read(STDIN_FILENO, &byte, 1) != 1) return 1;
    const char* names[] = {"Created", "AlreadyExists", "Failed"};
    const InstanceMarker::Outcome outcome = InstanceMarker::create();
    std::printf("%s\n", names[static_cast<int>(outcome.result)]);
    if (outcome.result == InstanceMarker::Result::Failed) {
        std::string text;
        for (char c : Messages::instanceMarkerFailed(outcome.reason))
            text += c == '\n' ? std::string("\\n") : std::string(1, c);
        std::printf("%s\n", text.c_str());
    }
    std::fflush(stdout);
    if (hold) {
        while (read(STDIN_FILENO, &byte, 1) > 0) {
        }
    }
    return 0;
}
