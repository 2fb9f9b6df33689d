#pragma once
// The parts of an outgoing WebSocket's address and the extra handshake header
// lines, checked before anything is sent so that no text can smuggle in another
// header or request.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct SWebSocketUrl
{
    std::string host; // without brackets for IPv6
    std::string port;
    std::string hostHeader; // as the Host header carries it
    std::string target;     // path and query, starting with '/'
};

// "ws://host[:port][/target]" (scheme in any case; port 80 when none); nullopt when
// the text is no such URL.
std::optional<SWebSocketUrl> ParseWebSocketUrl(std::string_view url);

using HeaderLines = std::vector<std::pair<std::string, std::string>>;

// "Name: value" lines, each ended by CR LF (the last one may go without); nullopt
// when a name is not a header token or a value holds a control character.
std::optional<HeaderLines> ParseHeaderLines(std::string_view text);
