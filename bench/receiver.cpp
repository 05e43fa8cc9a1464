// The benchmark's receiver: takes the datagrams sent to PORT (and to GROUP, joined on loopback),
// stamps each on CLOCK_MONOTONIC the moment it is read, and records it. With --forward it also
// passes each payload straight on to standard output, for a live decoder.
//
//     receiver PORT GROUP RECORD_FILE [--forward]
//
// A record is the arrival time (int64 ns, little endian), the payload size (uint32) and the
// payload. The record file is written as datagrams come, so its size tells whether any came.
// SIGTERM or SIGINT ends it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
volatile std::sig_atomic_t stopping = 0;

void onStopSignal(int) { stopping = 1; }

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "receiver: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(2);
}

bool writeAll(int fd, const void* data, std::size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, at, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        at += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

int openSocket(int port, const char* group) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) fail("socket");
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Room for a few seconds of the highest bitrate, so a busy machine loses nothing here.
    const int buffer = 16 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) fail("bind");
    ip_mreq membership{};
    if (inet_pton(AF_INET, group, &membership.imr_multiaddr) != 1) fail("group address");
    membership.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
    if (setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) < 0) {
        fail("joining the group");
    }
    return fd;
}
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

    const int socketFd = openSocket(std::atoi(argv[1]), argv[2]);
    const int record = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (record < 0) fail(argv[3]);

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
            fail("writing the record");
        }
    }
    close(record);
    return 0;
}
