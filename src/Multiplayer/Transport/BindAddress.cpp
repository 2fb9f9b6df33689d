/*
 * Turns the text of a bind address into an IPv4 host: a strict dotted quad when the text is one,
 * otherwise a name resolved through ENet.
 */
#include "Transport/BindAddress.h"

#include <enet/enet.h>
#include <string>

namespace Tessel3D
{

bool ParseDottedQuad(std::string_view text, uint32_t& host)
{
    uint32_t result = 0;
    for (int part = 0; part < 4; ++part)
    {
        if (part > 0)
        {
            if (text.empty() || text.front() != '.')
                return false;
            text.remove_prefix(1);
        }
        size_t digits = 0;
        uint32_t value = 0;
        // Reading up to four digits lets a four-digit part fail the digit check.
        while (digits < text.size() && digits < 4 && text[digits] >= '0' && text[digits] <= '9')
            value = value * 10 + static_cast<uint32_t>(text[digits++] - '0');
        if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && text[0] == '0'))
            return false;
        text.remove_prefix(digits);
        result |= value << (8 * part);
    }
    if (!text.empty())
        return false;
    host = result;
    return true;
}

bool ResolveBindAddress(std::string_view text, uint32_t& host)
{
    if (ParseDottedQuad(text, host))
        return true;
    // The resolver keeps the first IPv4 address of the name.
    ENetAddress address = {};
    if (enet_address_set_host(&address, std::string(text).c_str()) != 0)
        return false;
    host = address.host;
    return true;
}

} // namespace Tessel3D
