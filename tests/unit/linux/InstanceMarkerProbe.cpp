// Takes the instance marker as the program does and prints the outcome. With "hold" it keeps the
// marker until its standard input closes, standing in for a running first instance.
#include <unistd.h>
#include <cstdio>
#include <cstring>

#include "platform/InstanceMarker.h"

int main(int argc, char* argv[]) {
    const char* names[] = {"Created", "AlreadyExists", "Failed"};
    std::printf("%s\n", names[static_cast<int>(InstanceMarker::create())]);
    std::fflush(stdout);
    if (argc > 1 && std::strcmp(argv[1], "hold") == 0) {
        char byte;
        while (read(STDIN_FILENO, &byte, 1) > 0) {
        }
    }
    return 0;
}
