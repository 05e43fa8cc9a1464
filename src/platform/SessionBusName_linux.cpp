#include "platform/SessionBusName.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "messages/Messages.h"
#include "messages/UserError.h"

// The core links no D-Bus library: two calls to the bus itself (Hello, RequestName) are all the
// marker needs, spoken here in the protocol's own wire format over a socket of our own. The
// connection is never read again once the name is ours, as the X marker's is not: a call to the
// name waits in the bus until the caller's own timeout.
namespace {

using Clock = std::chrono::steady_clock;

// Messages::kBusSilent tells the user this time.
constexpr auto kAnswerTime = std::chrono::seconds(10);
// The protocol's limit: anything longer is not D-Bus.
constexpr std::uint32_t kMaxMessageBytes = 1u << 27;

constexpr std::uint8_t kMethodCall = 1, kMethodReturn = 2, kError = 3;
enum HeaderField : std::uint8_t {
    kPath = 1,
    kInterface = 2,
    kMember = 3,
    kErrorName = 4,
    kReplySerial = 5,
    kDestination = 6,
    kSignature = 8
};
constexpr std::uint32_t kHelloSerial = 1, kRequestNameSerial = 2;
// RequestName's flag and the answers it can give with it.
constexpr std::uint32_t kDoNotQueue = 4;
constexpr std::uint32_t kPrimaryOwner = 1, kExists = 3;

const char kBusName[] = "org.freedesktop.DBus";
const char kBusPath[] = "/org/freedesktop/DBus";

// The connection that holds the name: never closed, as closing it would give the name up. Opened
// close-on-exec, so that no process we start keeps the name after us.
int nameConnection = -1;

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos;
         start = end + 1) {
        parts.push_back(text.substr(start, end - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

// Address values escape bytes as %XX.
std::string unescaped(const std::string& value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size() &&
            std::isxdigit(static_cast<unsigned char>(value[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(value[i + 2]))) {
            text += static_cast<char>(std::stoi(value.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            text += value[i];
        }
    }
    return text;
}

struct UnixSocketName {
    std::string path;
    bool abstract;
};

// The Unix sockets an address offers, in its order: "unix:path=…" and "unix:abstract=…", with
// ";" between alternatives. Other transports are not for a session bus of the same machine.
std::vector<UnixSocketName> unixSocketsOf(const std::string& address) {
    std::vector<UnixSocketName> sockets;
    for (const std::string& entry : split(address, ';')) {
        const std::size_t colon = entry.find(':');
        if (colon == std::string::npos || entry.substr(0, colon) != "unix") continue;
        for (const std::string& pair : split(entry.substr(colon + 1), ',')) {
            const std::size_t equals = pair.find('=');
            const std::string key = pair.substr(0, equals);
            if (equals == std::string::npos || (key != "path" && key != "abstract")) continue;
            sockets.push_back({unescaped(pair.substr(equals + 1)), key == "abstract"});
        }
    }
    return sockets;
}

// A connected socket, or -1 with errno telling why.
int connectTo(const UnixSocketName& name) {
    sockaddr_un peer{};
    peer.sun_family = AF_UNIX;
    // A path ends with a NUL; an abstract name starts with one.
    if (name.path.size() + 1 > sizeof peer.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(peer.sun_path + (name.abstract ? 1 : 0), name.path.data(), name.path.size());
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.path.size() + 1);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return -1;
    if (connect(socket, reinterpret_cast<const sockaddr*>(&peer), length) != 0) {
        const int error = errno;
        close(socket);
        errno = error;
        return -1;
    }
    return socket;
}

// Values in D-Bus's wire format, little-endian, each aligned to its size from the start.
class WireWriter {
public:
    void align(std::size_t size) { bytes_.resize((bytes_.size() + size - 1) / size * size, '\0'); }
    void byte(std::uint8_t value) { bytes_ += static_cast<char>(value); }
    void uint32(std::uint32_t value) {
        align(4);
        for (int shift = 0; shift < 32; shift += 8) byte(static_cast<std::uint8_t>(value >> shift));
    }
    void string(const std::string& value) {
        uint32(static_cast<std::uint32_t>(value.size()));
        bytes_ += value;
        byte(0);
    }
    void signature(const std::string& value) {
        byte(static_cast<std::uint8_t>(value.size()));
        bytes_ += value;
        byte(0);
    }
    void setUint32At(std::size_t offset, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<char>(value >> (8 * i));
    }
    std::size_t size() const { return bytes_.size(); }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// A call to the bus itself; with a name, RequestName's arguments for it.
std::string busCall(std::uint32_t serial, const std::string& member, const std::string& name = "") {
    WireWriter body;
    if (!name.empty()) {
        body.string(name);
        body.uint32(kDoNotQueue);
    }
    WireWriter message;
    message.byte('l');
    message.byte(kMethodCall);
    message.byte(0);
    message.byte(1);
    message.uint32(static_cast<std::uint32_t>(body.size()));
    message.uint32(serial);
    const std::size_t fieldsLengthAt = message.size();
    message.uint32(0);
    const std::size_t fieldsStart = message.size();
    const auto field = [&message](HeaderField code, const char* type, const std::string& value) {
        message.align(8);
        message.byte(code);
        message.signature(type);
        if (type[0] == 'g') {
            message.signature(value);
        } else {
            message.string(value);
        }
    };
    field(kPath, "o", kBusPath);
    field(kInterface, "s", kBusName);
    field(kMember, "s", member);
    field(kDestination, "s", kBusName);
    if (!name.empty()) field(kSignature, "g", "su");
    message.setUint32At(fieldsLengthAt, static_cast<std::uint32_t>(message.size() - fieldsStart));
    message.align(8);
    return message.bytes() + body.bytes();
}

// Reads values of a whole message in its sender's byte order; a value that runs past the end
// means the peer does not speak D-Bus.
class WireReader {
public:
    explicit WireReader(const std::string& bytes) : bytes_(bytes), bigEndian_(bytes[0] == 'B') {}

    void seek(std::size_t offset) { at_ = offset; }
    std::size_t at() const { return at_; }
    void align(std::size_t size) { at_ = (at_ + size - 1) / size * size; }
    std::uint8_t byte() {
        need(1);
        return static_cast<std::uint8_t>(bytes_[at_++]);
    }
    std::uint32_t uint32() {
        align(4);
        need(4);
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const auto next = static_cast<std::uint8_t>(bytes_[at_ + (bigEndian_ ? i : 3 - i)]);
            value = value << 8 | next;
        }
        at_ += 4;
        return value;
    }
    std::string string() { return text(uint32()); }
    std::string signature() { return text(byte()); }

private:
    std::string text(std::uint32_t length) {
        need(std::size_t{length} + 1);
        std::string value = bytes_.substr(at_, length);
        at_ += std::size_t{length} + 1;
        return value;
    }
    void need(std::size_t count) const {
        if (at_ > bytes_.size() || bytes_.size() - at_ < count)
            throw UserError(Messages::kBusGarbled);
    }
    const std::string& bytes_;
    bool bigEndian_;
    std::size_t at_ = 0;
};

// What a reply says, as far as the marker cares.
struct Reply {
    std::uint8_t type = 0;
    std::uint32_t replySerial = 0;
    // An error's own words, else its name.
    std::string error;
    // A method return's first argument, when it is a number.
    std::uint32_t value = 0;
};

// One exchange with the bus, under one deadline. Failures are thrown as UserError with the
// reason, for the user, why the bus cannot be reached.
class BusConversation {
public:
    explicit BusConversation(int socket) : socket_(socket), deadline_(Clock::now() + kAnswerTime) {}

    void send(const std::string& bytes) {
        for (std::size_t sent = 0; sent < bytes.size();) {
            const ssize_t count =
                ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) throw UserError(std::strerror(errno));
            sent += static_cast<std::size_t>(count);
        }
    }

    // One line of the authentication, without its CR LF.
    std::string line() {
        std::size_t end;
        while ((end = received_.find("\r\n")) == std::string::npos) {
            if (received_.size() > 16384) throw UserError(Messages::kBusGarbled);
            receive();
        }
        std::string line = received_.substr(0, end);
        received_.erase(0, end + 2);
        return line;
    }

    // The next whole message from the bus.
    Reply reply() {
        while (received_.size() < 16) receive();
        if (received_[0] != 'l' && received_[0] != 'B') throw UserError(Messages::kBusGarbled);
        WireReader header(received_);
        header.seek(4);
        const std::uint32_t bodyLength = header.uint32();
        header.uint32();
        const std::uint32_t fieldsLength = header.uint32();
        if (bodyLength > kMaxMessageBytes || fieldsLength > kMaxMessageBytes) {
            throw UserError(Messages::kBusGarbled);
        }
        const std::size_t fieldsEnd = 16 + std::size_t{fieldsLength};
        const std::size_t bodyStart = (fieldsEnd + 7) / 8 * 8;
        const std::size_t length = bodyStart + bodyLength;
        while (received_.size() < length) receive();
        const std::string message = received_.substr(0, length);
        received_.erase(0, length);
        return parse(message, fieldsEnd, bodyStart);
    }

private:
    static Reply parse(const std::string& message, std::size_t fieldsEnd, std::size_t bodyStart) {
        WireReader reader(message);
        Reply reply;
        reply.type = static_cast<std::uint8_t>(message[1]);
        std::string signature;
        reader.seek(16);
        while (reader.at() < fieldsEnd) {
            reader.align(8);
            const std::uint8_t code = reader.byte();
            const std::string type = reader.signature();
            if (type == "u") {
                const std::uint32_t value = reader.uint32();
                if (code == kReplySerial) reply.replySerial = value;
            } else if (type == "s" || type == "o") {
                const std::string value = reader.string();
                if (code == kErrorName) reply.error = value;
            } else if (type == "g") {
                const std::string value = reader.signature();
                if (code == kSignature) signature = value;
            } else {
                throw UserError(Messages::kBusGarbled);
            }
        }
        reader.seek(bodyStart);
        const char first = signature.empty() ? '\0' : signature[0];
        if (reply.type == kError && first == 's') {
            if (std::string words = reader.string(); !words.empty()) reply.error = words;
        } else if (reply.type == kMethodReturn && first == 'u') {
            reply.value = reader.uint32();
        }
        return reply;
    }

    void receive() {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now());
        pollfd ready{socket_, POLLIN, 0};
        const int polled = left.count() > 0 ? poll(&ready, 1, static_cast<int>(left.count())) : 0;
        if (polled < 0 && errno == EINTR) return;
        if (polled < 0) throw UserError(std::strerror(errno));
        if (polled == 0) throw UserError(Messages::kBusSilent);
        char buffer[4096];
        const ssize_t count = recv(socket_, buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR) return;
        if (count < 0) throw UserError(std::strerror(errno));
        if (count == 0) throw UserError(Messages::kBusClosed);
        received_.append(buffer, static_cast<std::size_t>(count));
    }

    int socket_;
    Clock::time_point deadline_;
    std::string received_;
};

// Authenticates as the user this process runs as, which the bus checks against the socket.
std::string externalAuthentication() {
    static const char kHex[] = "0123456789abcdef";
    std::string uid;
    for (const char digit : std::to_string(getuid())) {
        uid += kHex[static_cast<unsigned char>(digit) >> 4];
        uid += kHex[digit & 0xf];
    }
    return std::string(1, '\0') + "AUTH EXTERNAL " + uid + "\r\n";
}

// Takes the name on a connected socket; UserError when the bus cannot be spoken to.
InstanceMarker::Outcome claimOn(int socket, const std::string& name) {
    BusConversation bus(socket);
    bus.send(externalAuthentication());
    const std::string answer = bus.line();
    if (answer.rfind("REJECTED", 0) == 0) throw UserError(Messages::kBusRejected);
    if (answer.rfind("OK ", 0) != 0) throw UserError(Messages::kBusGarbled);
    bus.send("BEGIN\r\n" + busCall(kHelloSerial, "Hello") +
             busCall(kRequestNameSerial, "RequestName", name));
    while (true) {
        const Reply reply = bus.reply();
        if (reply.type != kMethodReturn && reply.type != kError) continue;
        if (reply.type == kError && reply.replySerial == kHelloSerial) throw UserError(reply.error);
        if (reply.replySerial != kRequestNameSerial) continue;
        if (reply.type == kError) {
            return {InstanceMarker::Result::Failed, Messages::markerBusRefused(reply.error)};
        }
        if (reply.value == kPrimaryOwner) return {InstanceMarker::Result::Created};
        if (reply.value == kExists) return {InstanceMarker::Result::AlreadyExists};
        throw UserError(Messages::kBusGarbled);
    }
}

// The session bus's address, as libdbus finds it; empty when there is none.
std::string sessionBusAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
        return address;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return "";
    const std::string path = std::string(runtime) + "/bus";
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) return "";
    return "unix:path=" + path;
}

}  // namespace

InstanceMarker::Outcome SessionBusName::claim(const std::string& name) {
    const std::string address = sessionBusAddress();
    if (address.empty()) return {InstanceMarker::Result::Failed, Messages::kMarkerNoBus};
    const auto unreachable = [&address](const std::string& why) {
        return InstanceMarker::Outcome{InstanceMarker::Result::Failed,
                                       Messages::markerCannotReachBus(address, why)};
    };
    const std::vector<UnixSocketName> sockets = unixSocketsOf(address);
    if (sockets.empty()) return unreachable(Messages::kBusNotUnix);
    int socket = -1;
    for (const UnixSocketName& candidate : sockets) {
        if ((socket = connectTo(candidate)) >= 0) break;
    }
    if (socket < 0) return unreachable(std::strerror(errno));
    try {
        const InstanceMarker::Outcome outcome = claimOn(socket, name);
        if (outcome.result == InstanceMarker::Result::Created) {
            nameConnection = socket;
        } else {
            close(socket);
        }
        return outcome;
    } catch (const UserError& error) {
        close(socket);
        return unreachable(error.what());
    }
}
