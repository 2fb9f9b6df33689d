#include "WebSocketUrl.h"

#include "Engine/Digits.h"

#include <algorithm>
#include <cctype>

namespace
{

constexpr std::string_view SCHEME = "ws://";

bool IsTokenCharacter(unsigned char c)
{
    return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// Printable ASCII and bytes above it (UTF-8); no controls, no space.
bool IsVisible(unsigned char c)
{
    return c > 0x20 && c != 0x7F;
}

bool IsValidPort(std::string_view text)
{
    std::optional<uint16_t> port = Tessel3D::ParseWholeNumber<uint16_t>(text);
    return port && *port >= 1;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::optional<SWebSocketUrl> ParseWebSocketUrl(std::string_view url)
{
    if (url.size() < SCHEME.size() ||
        !std::equal(SCHEME.begin(), SCHEME.end(), url.begin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
        return std::nullopt;
    url.remove_prefix(SCHEME.size());
    size_t slash = url.find('/');
    std::string_view authority = url.substr(0, slash);
    std::string_view target = slash == std::string_view::npos ? "/" : url.substr(slash);
    // The whole rest of the URL, target included, must be visible characters, so a space, CR or LF
    // anywhere rejects it.
    if (!std::all_of(url.begin(), url.end(), [](char c) { return IsVisible(static_cast<unsigned char>(c)); }))
        return std::nullopt;

    std::string_view host = authority;
    std::string_view port = "80";
    bool bracketed = authority.starts_with('[');
    if (bracketed)
    {
        // Example: "[::1]:8080" gives host "::1" and port "8080", and "[::1]" keeps port 80, while
        // "[::1]:" and "[::1]x" are rejected.
        size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        host = authority.substr(1, close - 1);
        std::string_view rest = authority.substr(close + 1);
        if (!rest.empty() && (!rest.starts_with(':') || rest.size() == 1))
            return std::nullopt;
        if (!rest.empty())
            port = rest.substr(1);
    }
    else if (size_t colon = authority.rfind(':'); colon != std::string_view::npos)
    {
        // rfind takes the last colon, so "a:1:2" leaves host "a:1", which the check below rejects.
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    // A host holding '@' is refused, and IsValidPort refuses port 0.
    if (host.empty() || (!bracketed && host.find_first_of("[]@:") != std::string_view::npos) || !IsValidPort(port))
        return std::nullopt;
    // hostHeader keeps the authority as written, brackets and port included.
    return SWebSocketUrl{std::string(host), std::string(port), std::string(authority), std::string(target)};
}

std::optional<HeaderLines> ParseHeaderLines(std::string_view text)
{
    HeaderLines lines;
    while (!text.empty())
    {
        size_t end = text.find("\r\n");
        std::string_view line = text.substr(0, end);
        // A trailing CR LF leaves the text empty and ends the loop. An empty line in the middle
        // has no colon and fails.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
        size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return std::nullopt;
        std::string_view name = line.substr(0, colon);
        // An empty value is allowed. A bare CR or LF inside a line is a control character and
        // fails the name or value check.
        std::string_view value = Trim(line.substr(colon + 1));
        if (!std::all_of(name.begin(), name.end(),
                         [](char c) { return IsTokenCharacter(static_cast<unsigned char>(c)); }) ||
            !std::all_of(value.begin(), value.end(),
                         [](char c) { return c == ' ' || c == '\t' || IsVisible(static_cast<unsigned char>(c)); }))
            return std::nullopt;
        lines.emplace_back(name, value);
    }
    return lines;
}
