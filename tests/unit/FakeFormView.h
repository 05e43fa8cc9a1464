#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "RecordingLibVlc.h"
#include "text/UnicodeText.h"
#include "ui/FormView.h"

// A window system that only takes notes. With a recording libvlc attached, its notes and the
// libvlc calls form one timeline, which shows what the user saw before and after which call.
class FakeFormView : public FormView {
public:
    static constexpr std::uintptr_t kVideoWindow = 0x2A;

    explicit FakeFormView(RecordingLibVlc* libVlc = nullptr) : libVlc_(libVlc) {}

    std::u16string editor;
    // A text longer than this is refused, as by an editor short of memory.
    std::size_t editorCapacity = std::u16string().max_size();
    // Runs inside the error box, as the user's clicks and the timer's ticks do in its message loop.
    std::function<void()> whileErrorBoxOpen;

    std::u16string editorText() const override { return editor; }
    bool setEditorText(const std::u16string& text) override {
        if (text.size() > editorCapacity) return false;
        editor = text;
        return true;
    }
    void setTrayPicture(int index) override { note("picture " + std::to_string(index)); }
    void setTrayHint(const std::u16string& hint) override {
        note("hint " + UnicodeText::toUtf8(hint));
    }
    void showErrorBox(const std::string& message) override {
        note("error box " + message);
        if (whileErrorBoxOpen) std::exchange(whileErrorBoxOpen, nullptr)();
    }
    void setWatchTimer(bool running) override { note(running ? "timer on" : "timer off"); }
    std::uintptr_t videoWindow() override { return kVideoWindow; }
    void postPlayerEvent(int eventType) override {
        note("posted event " + std::to_string(eventType));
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
};
