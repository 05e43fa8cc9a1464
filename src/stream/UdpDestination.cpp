#include "stream/UdpDestination.h"

#include <cstdlib>
#include <string>

int UdpDestination::port(std::string_view destination) {
    // A bracket that is never closed leaves the colons of the address itself to be searched.
    std::size_t hostEnd = 0;
    if (!destination.empty() && destination.front() == '[') {
        hostEnd = destination.find(']');
        if (hostEnd == std::string_view::npos) hostEnd = 0;
    }
    const std::size_t colon = destination.find(':', hostEnd);
    if (colon == std::string_view::npos) return kDefaultPort;
    // atoi is strtol narrowed to int, as glibc has it; where long is as wide as int (Windows),
    // strtol's saturation is what the C runtime's atoi gives as well.
    const std::string digits(destination.substr(colon + 1));
    return static_cast<int>(std::strtol(digits.c_str(), nullptr, 10));
}
