#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "stream/LibVlcApi.h"

// libvlc's own account of the current broadcast: its most recent errors, kept to explain a
// failure to the user, who never sees libvlc's standard error, and what its messages tell of the
// stream output, which libvlc 3.0 reports nowhere else: its state and
// events are those of a broadcast that runs, and its media statistics stay at zero. libvlc
// calls in on any of its threads; every member is safe to call from any thread.
class LibVlcLog {
public:
    static constexpr std::size_t kCapacity = 40;
    static constexpr std::size_t kLineLength = 300;

    // Starts taking `instance`'s messages. Detach before the instance is released.
    void attach(const LibVlcApi& api, libvlc_instance_t* instance);
    // Stops taking messages; returns once no message is being taken any more.
    void detach();

    // A new broadcast begins: what was logged of the last one is forgotten.
    void clear();
    // Oldest first, each "module: message" on one line of at most kLineLength bytes. Warnings
    // are left out: they seldom tell why (an option libvlc does not know, an audio server that is
    // not there), and a flood of them (a datagram refused) would push the errors out.
    std::vector<std::string> errors() const;

    // Everything below counts since clear().
    // Whether libvlc has warned that its stream output refused a track.
    bool outputFailed() const;
    // Whether libvlc made a stream output; without one it sends nothing.
    bool streamOutputMade() const;
    // Whether a captured track has reached the stream output; until then nothing is sent.
    bool trackReachedOutput() const;
    // Where each of the stream output's standard outputs over UDP sends to, as libvlc took it: an
    // address with its port ("225.10.10.5:5000"), or without one for the output's default port.
    std::vector<std::string> udpDestinations() const;
    // How many datagrams or packets could not be sent for want of a network.
    std::uint64_t sendErrors() const;
    // The input slaves libvlc could not open (":input-slave=pulse://..." without a sound
    // server), as the option line names them: the broadcast runs on without them.
    std::vector<std::string> slavesNotAdded() const;
    // Whether a standard output sends over SRT: libvlc 3.0's SRT output connects to the receiver
    // and then sends nothing, and says nothing of it.
    bool sendsOverSrt() const;

    void add(int level, const char* module, const char* message);

private:
    static void onMessage(void* self, int level, const libvlc_log_t* context, const char* format,
                          va_list arguments);

    const LibVlcApi* api_ = nullptr;
    libvlc_instance_t* instance_ = nullptr;
    mutable std::mutex lock_;
    std::deque<std::string> errors_;
    bool outputFailed_ = false;
    bool streamOutputMade_ = false;
    bool trackReachedOutput_ = false;
    std::vector<std::string> udpDestinations_;
    std::uint64_t sendErrors_ = 0;
    std::vector<std::string> slavesNotAdded_;
    bool sendsOverSrt_ = false;
};
