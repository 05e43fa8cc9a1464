/*
 * Keeps the desktop's screen-cast token in a file of its own under the user's state folder. load
 * reads the file and checks the token, store writes a token only when it passes the same check,
 * and forget deletes the file. A file that cannot be read, written or removed gives an empty token
 * or leaves things as they were.
 */
#include "capture/portal/ScreenCastToken.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/FileStore.h"
#include "platform/UserFolders.h"

namespace {

// Desktops hand out short printable tokens (a UUID); anything else is no token of theirs.
constexpr std::size_t kMaxTokenBytes = 256;

// Accepts 1 to 256 bytes, each above the space and below DEL. A space, a control byte or any UTF-8
// lead or continuation byte fails the check, so a damaged or foreign file reads as no token.
bool looksLikeToken(const std::string& text) {
    return !text.empty() && text.size() <= kMaxTokenBytes &&
           std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

std::filesystem::path tokenFile() {
    const auto state = UserFolders::stateHome();
    // With no state folder the path stays empty, and each caller takes that as having nowhere to
    // keep a token.
    return state.empty() ? state : state / "bfdeskcast" / "screencast-token";
}

}  // namespace

std::string ScreenCastToken::load() {
    const auto file = tokenFile();
    if (file.empty()) return {};
    try {
        const std::string token = FileStore::readAll(file);
        // A file that fails the check counts as no token, just like a file that cannot be read.
        return looksLikeToken(token) ? token : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

void ScreenCastToken::store(const std::string& token) {
    const auto file = tokenFile();
    if (file.empty() || !looksLikeToken(token)) return;
    try {
        FileStore::makeFolders(file.parent_path());
        FileStore::replace(file, token);
    } catch (const std::exception&) {
    }
}

void ScreenCastToken::forget() {
    const auto file = tokenFile();
    std::error_code ignored;
    if (!file.empty()) std::filesystem::remove(file, ignored);
}
