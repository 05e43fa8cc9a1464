#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "RecordingLibVlc.h"
#include "form/EventLoop.h"
#include "form/FormView.h"

// A window system that only takes notes: the view and the event loop. With a recording libvlc
// attached, its notes and the libvlc calls form one timeline, which shows what the user saw
// before and after which call. Posted tasks and timer ticks run when the test says so, as the
// UI thread would run them once the current handler has returned.
class FakeWindowSystem : public FormView, public EventLoop {
public:
    static constexpr std::uintptr_t kVideoWindow = 0x2A;

    explicit FakeWindowSystem(RecordingLibVlc* libVlc = nullptr) : libVlc_(libVlc) {}

    std::u16string editor;
    // A text longer than this is refused, as by an editor short of memory.
    std::size_t editorCapacity = std::u16string().max_size();

    std::u16string editorText() const override { return editor; }
    bool setEditorText(const std::u16string& text) override {
        if (text.size() > editorCapacity) return false;
        editor = text;
        return true;
    }
    void setTrayPicture(TrayPicture picture) override {
        note("picture " + std::to_string(static_cast<int>(picture)));
    }
    void setTrayHint(const std::string& hint) override { note("hint " + hint); }
    void showBox(BoxKind kind, const std::string& message) override {
        note((kind == BoxKind::Error ? "error box " : "warning box ") + message);
    }
    std::uintptr_t videoWindow() override { return kVideoWindow; }

    // Called on libvlc's threads too.
    void post(std::function<void()> task) override {
        note("posted");
        std::lock_guard<std::mutex> guard(lock_);
        posted_.push_back(std::move(task));
    }
    void startTimer(std::chrono::milliseconds, std::function<void()> tick) override {
        note("timer on");
        tick_ = std::move(tick);
    }
    void stopTimer() override {
        note("timer off");
        tick_ = nullptr;
    }

    // Runs what was posted, what those tasks post included.
    void runPosted() {
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard<std::mutex> guard(lock_);
                if (posted_.empty()) return;
                task = std::move(posted_.front());
                posted_.pop_front();
            }
            task();
        }
    }
    // The timer's ticks, while it runs.
    void ticks(int count) {
        for (int i = 0; i < count && tick_; ++i) tick_();
    }

    // libvlc calls and notes since the last clear(), in the order they happened.
    std::vector<std::string> timeline() {
        std::lock_guard<std::mutex> guard(lock_);
        catchUp();
        return timeline_;
    }
    void clear() {
        std::lock_guard<std::mutex> guard(lock_);
        if (libVlc_) libVlc_->clear();
        timeline_.clear();
        seenCalls_ = 0;
    }

private:
    void note(const std::string& entry) {
        std::lock_guard<std::mutex> guard(lock_);
        catchUp();
        timeline_.push_back(entry);
    }
    void catchUp() {
        if (!libVlc_) return;
        const auto calls = libVlc_->calls();
        for (; seenCalls_ < calls.size(); ++seenCalls_) timeline_.push_back(calls[seenCalls_]);
    }

    RecordingLibVlc* libVlc_;
    std::mutex lock_;
    std::vector<std::string> timeline_;
    std::size_t seenCalls_ = 0;
    std::deque<std::function<void()>> posted_;
    std::function<void()> tick_;
};
