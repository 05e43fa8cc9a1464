#include "messages/NoTrayHostText.h"
#include "messages/Messages.h"

#include <algorithm>

namespace {

// pkill -x matches the process name, which the kernel keeps to its first 15 bytes.
constexpr std::size_t kProcessNameBytes = 15;

// The name as one shell word: quoted unless it is plainly safe to type as it is.
std::string shellWord(const std::string& name) {
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-' || c == '+';
    });
    if (plain) return name;
    std::string quoted = "'";
    for (const char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

std::string NoTrayHostText::forExecutable(const std::filesystem::path& executable) {
    const std::string name = executable.filename().string().substr(0, kProcessNameBytes);
    return Messages::noTrayHost(shellWord(name));
}
