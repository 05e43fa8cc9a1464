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
const char kStandardOutputUses[] = "using `";
const char kUdpAccess[] = "udp";
// An access that libvlc 3.0 makes but that sends nothing.
const char kSrtAccess[] = "srt";
// A warning of the network outputs, once for each datagram or packet the system would not send.
// A refusal is no outage: the receiving host answered that nothing listens on the port.
const char kSendError[] = "send error";
const char kSendRefused[] = "Connection refused";
// A warning of the input: "failed to add pulse://@DEFAULT_MONITOR@ as slave".
const char kSlaveNotAdded[] = "failed to add ";
const char kSlaveNotAddedEnd[] = " as slave";

template <std::size_t N>
bool startsWith(const std::string& text, const char (&prefix)[N]) {
    return text.compare(0, N - 1, prefix) == 0;
}

// Whether the standard output's "using `udp{ttl=5}/ts://225.10.10.5:5000'" names `access`.
bool usesAccess(const std::string& uses, const std::string& access) {
    if (!startsWith(uses, kStandardOutputUses)) return false;
    const std::size_t end = sizeof kStandardOutputUses - 1 + access.size();
    return uses.compare(sizeof kStandardOutputUses - 1, access.size(), access) == 0 &&
           end < uses.size() && (uses[end] == '{' || uses[end] == '/');
}

// "failed to add pulse://x as slave" gives "pulse://x"; a message cut at kLineLength keeps what
// it has of the slave.
std::string slaveOf(const std::string& warning) {
    std::string slave = warning.substr(sizeof kSlaveNotAdded - 1);
    const std::size_t end = slave.rfind(kSlaveNotAddedEnd);
    if (end != std::string::npos && end + sizeof kSlaveNotAddedEnd - 1 == slave.size()) {
        slave.resize(end);
    }
    return slave;
}

// "using `udp{ttl=5}/ts://225.10.10.5:5000'" gives "225.10.10.5:5000". Only the UDP output
// reads a port from its destination: that of a file output is a path, where a colon is no port.
std::optional<std::string> udpDestinationOf(const std::string& uses) {
    const auto start = uses.find("://");
    if (!usesAccess(uses, kUdpAccess) || start == std::string::npos) return std::nullopt;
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
    slavesNotAdded_.clear();
    sendsOverSrt_ = false;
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

std::vector<std::string> LibVlcLog::slavesNotAdded() const {
    std::lock_guard<std::mutex> guard(lock_);
    return slavesNotAdded_;
}

bool LibVlcLog::sendsOverSrt() const {
    std::lock_guard<std::mutex> guard(lock_);
    return sendsOverSrt_;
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
            if (usesAccess(messageText, kSrtAccess)) sendsOverSrt_ = true;
        }
        return;
    }
    std::lock_guard<std::mutex> guard(lock_);
    if (startsWith(messageText, kOutputRefusedTrack)) outputFailed_ = true;
    if (startsWith(messageText, kSendError) &&
        messageText.find(kSendRefused) == std::string::npos) {
        ++sendErrors_;
    }
    if (startsWith(messageText, kSlaveNotAdded)) slavesNotAdded_.push_back(slaveOf(messageText));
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
