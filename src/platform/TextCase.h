#pragma once

#include <string>
#include <string_view>

// Case mapping by the platform's own Unicode tables, the same whatever the user's locale.
namespace TextCase {

// Each character in lower case; a character without a lower-case form, or a lone surrogate,
// stays as it is.
std::u16string toLower(std::u16string_view text);

}  // namespace TextCase
