#pragma once

#include <cstdarg>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "stream/LibVlcApi.h"

// libvlc's own account of the current broadcast: its most recent messages of warning and error
// level, kept to explain a failure to the user, who never sees libvlc's standard error. libvlc
// calls in on any of its threads; every member is safe to call from any thread.
class LibVlcLog {
public:
    static constexpr std::size_t kCapacity = 40;
    static constexpr std::size_t kLineLength = 300;

    struct Line {
        int level;
        std::string text;  // "module: message", at most kLineLength bytes
    };

    // Starts taking `instance`'s messages. Detach before the instance is released.
    void attach(const LibVlcApi& api, libvlc_instance_t* instance);
    // Stops taking messages; returns once no message is being taken any more.
    void detach();

    // A new broadcast begins: the lines and the output failure of the last one are forgotten.
    void clear();
    // Oldest first.
    std::vector<Line> lines() const;
    // Whether libvlc has warned since clear() that its stream output refused a track. Debian's
    // libvlc 3.0 reports this nowhere else: its media statistics stay at zero for a screen
    // broadcast, and its state and events are those of a broadcast that runs.
    bool outputFailed() const;

    void add(int level, const char* module, const char* message);

private:
    static void onMessage(void* self, int level, const libvlc_log_t* context, const char* format,
                          va_list arguments);

    const LibVlcApi* api_ = nullptr;
    libvlc_instance_t* instance_ = nullptr;
    mutable std::mutex lock_;
    std::deque<Line> lines_;
    bool outputFailed_ = false;
};
