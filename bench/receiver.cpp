// The benchmark's receiver: takes the datagrams sent to PORT (and to GROUP, joined on loopback),
// stamps each on CLOCK_MONOTONIC the moment it is read, and records it. With --forward it also
// passes each payload straight on to standard output, for a live decoder.
//
//     receiver PORT GROUP RECORD_FILE [--forward]
//
// A record is the arrival time (int64 ns, little endian), the payload size (uint32) and the
// payload. The record file is written as datagrams come, so its size tells whether any came.
// SIGTERM or SIGINT ends it.
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "udp_listening.h"

namespace {
volatile std::sig_atomic_t stopping = 0;

void onStopSignal(int) { stopping = 1; }
}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 4 || argc > 5 || (argc == 5 && std::string(argv[4]) != "--forward")) {
        std::fprintf(stderr, "usage: receiver PORT GROUP RECORD_FILE [--forward]\n");
        return 2;
    }
    bool forwarding = argc == 5;
    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGPIPE, SIG_IGN);

    const int socketFd = openListeningSocket("receiver", std::atoi(argv[1]), argv[2]);
    const int record = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (record < 0) failListening("receiver", argv[3]);

    static char payload[65536];
    char header[12];
    pollfd waiting{socketFd, POLLIN, 0};
    while (!stopping) {
        if (poll(&waiting, 1, 100) <= 0) continue;
        const ssize_t size = recv(socketFd, payload, sizeof payload, 0);
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (size < 0) continue;
        const int64_t arrival = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
        const uint32_t length = static_cast<uint32_t>(size);
        std::memcpy(header, &arrival, 8);
        std::memcpy(header + 8, &length, 4);
        if (forwarding && !writeAll(STDOUT_FILENO, payload, length)) forwarding = false;
        if (!writeAll(record, header, sizeof header) || !writeAll(record, payload, length)) {
            failListening("receiver", "writing the record");
        }
    }
    close(record);
    return 0;
}
