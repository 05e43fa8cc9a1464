#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// The time by which FrameFeeder paces its pictures; a test gives one that jumps instead of waiting.
class FeederClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~FeederClock() = default;
    virtual TimePoint now() const = 0;
    // Waits until `due`, or until `wake` is notified; `held` is locked again on return.
    virtual void waitUntil(std::unique_lock<std::mutex>& held, std::condition_variable& wake,
                           TimePoint due) = 0;

    // The monotonic clock of the machine.
    static FeederClock& steady();
};
