#pragma once
// The address a server socket binds to, from configuration text.

#include <cstdint>
#include <string_view>

namespace Tessel3D
{

// Four decimal parts of 1 to 3 digits, each at most 255, without leading zeros
// ("0" stands alone). host is in network byte order.
bool ParseDottedQuad(std::string_view text, uint32_t& host);
// A dotted quad, else a host name resolved to its first IPv4 address.
bool ResolveBindAddress(std::string_view text, uint32_t& host);

} // namespace Tessel3D
