// A receiver that takes each datagram alone, as set-top boxes and IPTV gateways do: it reads
// 188-byte transport stream packets from the start of each datagram, each one beginning with the
// sync byte, and loses whatever of a datagram does not read so (a packet cut across two
// datagrams, a datagram that starts inside one). It listens on PORT, for the multicast GROUP
// (joined on loopback) and for datagrams sent to the port itself.
//
//     datagram_receiver PORT GROUP SECONDS [--forward]
//
// It ends after SECONDS (0: at SIGTERM or SIGINT) and prints what it got, one line on standard
// error:
//
//     datagrams=N bytes=N packets=N lost_percent=P continuity_errors=N datagrams_of_7=N
//
// packets are the ones it took; lost_percent is the share of the bytes received that it could
// not take; continuity_errors count the packets of a PID whose counter skips (a second without
// datagrams starts a new stream, as a sender that stops and starts again restarts its
// counters); datagrams_of_7
// count the datagrams of seven whole packets (1,316 bytes), the size such receivers expect.
// With --forward it writes the packets it took to standard output, for a decoder to show; a
// decoder that goes away ends the forwarding, not the count.
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "udp_listening.h"

namespace {
constexpr std::size_t kPacket = 188;
constexpr std::uint8_t kSync = 0x47;
constexpr unsigned kNullPid = 0x1FFF;
constexpr std::size_t kPacketsPerDatagram = 7;
constexpr double kNewStreamAfterSeconds = 1.0;

volatile std::sig_atomic_t stopping = 0;

void onStopSignal(int) { stopping = 1; }

double secondsNow() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

class Tally {
public:
    // Takes the whole packets at the start of one datagram; returns how many.
    std::size_t take(const std::uint8_t* data, std::size_t size) {
        ++datagrams_;
        bytes_ += size;
        std::size_t taken = 0;
        while ((taken + 1) * kPacket <= size && data[taken * kPacket] == kSync) {
            count(data + taken * kPacket);
            ++taken;
        }
        packets_ += taken;
        if (taken == kPacketsPerDatagram && size == taken * kPacket) ++datagramsOf7_;
        return taken;
    }

    // Forgets the counters: what comes next is another stream.
    void restart() { lastCounter_.fill(-1); }

    void print() const {
        const double lost =
            bytes_ ? 100.0 * double(bytes_ - packets_ * kPacket) / double(bytes_) : 0.0;
        std::fprintf(stderr,
                     "datagrams=%llu bytes=%llu packets=%llu lost_percent=%.2f "
                     "continuity_errors=%llu datagrams_of_7=%llu\n",
                     datagrams_, bytes_, packets_, lost, continuityErrors_, datagramsOf7_);
    }

private:
    void count(const std::uint8_t* packet) {
        const unsigned pid = ((packet[1] & 0x1Fu) << 8) | packet[2];
        if (pid == kNullPid) return;
        const unsigned adaptation = (packet[3] >> 4) & 3u;
        // Only packets with a payload advance the counter.
        if (!(adaptation & 1u)) return;
        const unsigned counter = packet[3] & 0x0Fu;
        const bool discontinuity = (adaptation & 2u) && packet[4] > 0 && (packet[5] & 0x80u);
        const int previous = lastCounter_[pid];
        // The same counter twice is an allowed duplicate; a marked discontinuity restarts.
        if (previous >= 0 && !discontinuity && counter != ((unsigned(previous) + 1) & 0x0Fu) &&
            counter != unsigned(previous)) {
            ++continuityErrors_;
        }
        lastCounter_[pid] = int(counter);
    }

    unsigned long long datagrams_ = 0, bytes_ = 0, packets_ = 0, continuityErrors_ = 0,
                       datagramsOf7_ = 0;
    std::array<int, kNullPid> lastCounter_{};
};

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 4 || argc > 5 || (argc == 5 && std::string(argv[4]) != "--forward")) {
        std::fprintf(stderr, "usage: datagram_receiver PORT GROUP SECONDS [--forward]\n");
        return 2;
    }
    bool forwarding = argc == 5;
    const double seconds = std::atof(argv[3]);
    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGPIPE, SIG_IGN);

    const int socketFd = openListeningSocket("datagram_receiver", std::atoi(argv[1]), argv[2]);
    const double end = secondsNow() + seconds;
    static std::uint8_t payload[65536];
    Tally tally;
    tally.restart();
    double lastArrival = 0;
    pollfd waiting{socketFd, POLLIN, 0};
    while (!stopping && (seconds <= 0 || secondsNow() < end)) {
        if (poll(&waiting, 1, 100) <= 0) continue;
        const ssize_t size = recv(socketFd, payload, sizeof payload, 0);
        if (size < 0) continue;
        const double arrival = secondsNow();
        if (arrival - lastArrival >= kNewStreamAfterSeconds) tally.restart();
        lastArrival = arrival;
        const std::size_t taken = tally.take(payload, static_cast<std::size_t>(size));
        if (forwarding && !writeAll(STDOUT_FILENO, payload, taken * kPacket)) forwarding = false;
    }
    tally.print();
    return 0;
}
