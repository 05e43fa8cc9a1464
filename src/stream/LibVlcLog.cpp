#include "stream/LibVlcLog.h"

#include <cstdio>
#include <optional>

namespace {
// How libvlc 3.0's messages begin that tell of its stream output.
// A warning: it cannot take a track of the input (an encoder that does not exist, a format the
// muxer refuses). Nothing of that track is sent.
const char kOutputRefusedTrack[] = "new sout input failed";
// Debug messages of the start of a media: the stream output is made, a track reaches it, and
// the standard output names its "access/mux://destination".
const char kStreamOutputMade[] = "using sout chain=";
const char kTrackReachedOutput[] = "adding a new sout input";
const char kStandardOutputModule[] = "stream_out_standard";
const char kUdpOutputUses[] = "using `udp";
// A warning of the network outputs, once for each datagram or packet the system would not send.
// A refusal is no outage: the receiving host answered that nothing listens on the port.
const char kSendError[] = "send error";
const char kSendRefused[] = "Connection refused";

template <std::size_t N>
bool startsWith(const std::string& text, const char (&prefix)[N]) {
    return text.compare(0, N - 1, prefix) == 0;
}

// "using `udp{ttl=5}/ts://225.10.10.5:5000'" gives "225.10.10.5:5000". Only the UDP output
// reads a port from its destination: that of a file output is a path, where a colon is no port.
std::optional<std::string> udpDestinationOf(const std::string& uses) {
    if (!startsWith(uses, kUdpOutputUses)) return std::nullopt;
    const char afterAccess = uses[sizeof kUdpOutputUses - 1];
    const auto start = uses.find("://");
    if ((afterAccess != '{' && afterAccess != '/') || start == std::string::npos) {
        return std::nullopt;
    }
    std::string destination = uses.substr(start + 3);
    if (!destination.empty() && destination.back() == '\'') destination.pop_back();
    return destination;
}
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
    errors_.clear();
    outputFailed_ = false;
    streamOutputMade_ = false;
    trackReachedOutput_ = false;
    udpDestinations_.clear();
    sendErrors_ = 0;
}

std::vector<std::string> LibVlcLog::errors() const {
    std::lock_guard<std::mutex> guard(lock_);
    return {errors_.begin(), errors_.end()};
}

bool LibVlcLog::outputFailed() const {
    std::lock_guard<std::mutex> guard(lock_);
    return outputFailed_;
}

bool LibVlcLog::streamOutputMade() const {
    std::lock_guard<std::mutex> guard(lock_);
    return streamOutputMade_;
}

bool LibVlcLog::trackReachedOutput() const {
    std::lock_guard<std::mutex> guard(lock_);
    return trackReachedOutput_;
}

std::vector<std::string> LibVlcLog::udpDestinations() const {
    std::lock_guard<std::mutex> guard(lock_);
    return udpDestinations_;
}

std::uint64_t LibVlcLog::sendErrors() const {
    std::lock_guard<std::mutex> guard(lock_);
    return sendErrors_;
}

void LibVlcLog::add(int level, const char* module, const char* message) {
    const std::string moduleName = module ? module : "";
    const std::string messageText = message;
    if (level < LIBVLC_WARNING) {
        std::lock_guard<std::mutex> guard(lock_);
        if (startsWith(messageText, kStreamOutputMade)) streamOutputMade_ = true;
        if (startsWith(messageText, kTrackReachedOutput)) trackReachedOutput_ = true;
        if (moduleName == kStandardOutputModule) {
            if (auto destination = udpDestinationOf(messageText)) {
                udpDestinations_.push_back(std::move(*destination));
            }
        }
        return;
    }
    std::lock_guard<std::mutex> guard(lock_);
    if (startsWith(messageText, kOutputRefusedTrack)) outputFailed_ = true;
    if (startsWith(messageText, kSendError) &&
        messageText.find(kSendRefused) == std::string::npos) {
        ++sendErrors_;
    }
    if (level < LIBVLC_ERROR) return;
    std::string text = moduleName.empty() ? messageText : moduleName + ": " + messageText;
    if (text.size() > kLineLength) text.resize(kLineLength);
    // One line each in the error box.
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    if (errors_.size() == kCapacity) errors_.pop_front();
    errors_.push_back(std::move(text));
}

void LibVlcLog::onMessage(void* self, int level, const libvlc_log_t* context, const char* format,
                          va_list arguments) {
    auto* log = static_cast<LibVlcLog*>(self);
    char message[LibVlcLog::kLineLength + 1];
    std::vsnprintf(message, sizeof message, format, arguments);
    const char* module = nullptr;
    log->api_->libvlc_log_get_context(context, &module, nullptr, nullptr);
    log->add(level, module, message);
}
