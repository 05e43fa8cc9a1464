#pragma once

#include <string>

// The desktop's token for the screen that the user last allowed us to share, so that later
// broadcasts need not ask again. It lives in a file of its own in the user's state folder, never
// among the option lines, which users edit and hand around. Losing it costs one more question, so
// a token that cannot be read or kept is no error.
namespace ScreenCastToken {

// The kept token; empty when there is none.
std::string load();
void store(const std::string& token);
void forget();

}  // namespace ScreenCastToken
