#pragma once

#include <atomic>
#include <chrono>
#include <thread>

// Runs `call`, which may block. Should it not have returned after ten seconds, `help` is run so
// that it can. True when `call` returned without that help.
template <typename Call, typename Help>
bool returnsWithoutHelp(Call call, Help help) {
    std::atomic<bool> returned{false}, helped{false};
    std::thread helper([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!returned && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!returned) {
            helped = true;
            help();
        }
    });
    call();
    returned = true;
    helper.join();
    return !helped;
}
