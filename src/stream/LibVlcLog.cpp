#include "stream/LibVlcLog.h"

#include <cstdio>
#include <cstring>

namespace {
// What libvlc's stream output warns when it cannot take a track of the input: an encoder that
// does not exist, a format the muxer refuses. Nothing of that track is sent.
const char kOutputRefusedTrack[] = "new sout input failed";
}  // namespace

void LibVlcLog::attach(const LibVlcApi& api, libvlc_instance_t* instance) {
    api_ = &api;
    instance_ = instance;
    api.libvlc_log_set(instance, &LibVlcLog::onMessage, this);
}

void LibVlcLog::detach() {
    if (instance_) api_->libvlc_log_unset(instance_);
    instance_ = nullptr;
}

void LibVlcLog::clear() {
    std::lock_guard<std::mutex> guard(lock_);
    lines_.clear();
    outputFailed_ = false;
}

std::vector<LibVlcLog::Line> LibVlcLog::lines() const {
    std::lock_guard<std::mutex> guard(lock_);
    return {lines_.begin(), lines_.end()};
}

bool LibVlcLog::outputFailed() const {
    std::lock_guard<std::mutex> guard(lock_);
    return outputFailed_;
}

void LibVlcLog::add(int level, const char* module, const char* message) {
    if (level < LIBVLC_WARNING) return;
    std::string text = module && *module ? std::string(module) + ": " + message : message;
    if (text.size() > kLineLength) text.resize(kLineLength);
    // One line each in the error box.
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    std::lock_guard<std::mutex> guard(lock_);
    if (std::strncmp(message, kOutputRefusedTrack, sizeof kOutputRefusedTrack - 1) == 0) {
        outputFailed_ = true;
    }
    if (lines_.size() == kCapacity) lines_.pop_front();
    lines_.push_back({level, std::move(text)});
}

void LibVlcLog::onMessage(void* self, int level, const libvlc_log_t* context, const char* format,
                          va_list arguments) {
    auto* log = static_cast<LibVlcLog*>(self);
    if (level < LIBVLC_WARNING) return;
    char message[LibVlcLog::kLineLength + 1];
    std::vsnprintf(message, sizeof message, format, arguments);
    const char* module = nullptr;
    log->api_->libvlc_log_get_context(context, &module, nullptr, nullptr);
    log->add(level, module, message);
}
