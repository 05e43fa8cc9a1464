#pragma once

#include <string_view>

// A destination of libvlc 3.0's UDP output ("225.10.10.5:5000", "[ff15::1]:5000"), read as that
// output reads it: the port is atoi of what follows the colon after the host, an IPv6 host in
// brackets, so ":00", ":+0" and ":0x1388" all name port 0. A destination without a port is sent
// to the output's default port.
namespace UdpDestination {

inline constexpr int kDefaultPort = 1234;

// The port libvlc sends to: any value atoi gives, also one that no port has.
int port(std::string_view destination);

}  // namespace UdpDestination
