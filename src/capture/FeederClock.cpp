/*
 * Gives the feeder the machine's steady clock through one shared instance made on first call;
 * waitUntil returns at the due time or on a notification.
 */
#include "capture/FeederClock.h"

namespace {

class SteadyClock : public FeederClock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    void waitUntil(std::unique_lock<std::mutex>& held, std::condition_variable& wake,
                   TimePoint due) override {
        wake.wait_until(held, due);
    }
};

}  // namespace

FeederClock& FeederClock::steady() {
    static SteadyClock clock;
    return clock;
}
