// What the benchmark's receiver and the tests' per-datagram receiver share: the socket that
// listens for the stream, and writing on to a decoder.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

[[noreturn]] inline void failListening(const char* program, const std::string& what) {
    std::fprintf(stderr, "%s: %s: %s\n", program, what.c_str(), std::strerror(errno));
    std::exit(2);
}

// A socket on PORT that also takes the multicast GROUP, joined on loopback.
inline int openListeningSocket(const char* program, int port, const char* group) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) failListening(program, "socket");
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Room for a few seconds of the highest bitrate, so a busy machine loses nothing here.
    const int buffer = 16 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
        failListening(program, "bind");
    }
    ip_mreq membership{};
    if (inet_pton(AF_INET, group, &membership.imr_multiaddr) != 1) {
        failListening(program, "group address");
    }
    membership.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
    if (setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) < 0) {
        failListening(program, "joining the group");
    }
    return fd;
}

inline bool writeAll(int fd, const void* data, std::size_t size) {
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
