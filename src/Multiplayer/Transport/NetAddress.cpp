/*
 * Formats an IPv4 host as dotted decimal text.
 */
#include "Engine/Text.h"
#include "Multiplayer/Transport/NetServer.h"

namespace Tessel3D
{

std::string SNetAddress::ToString() const
{
    // The lowest byte prints first: host 0x0100007F prints 127.0.0.1.
    return FormatString("%u.%u.%u.%u", m_Host & 0xFF, (m_Host >> 8) & 0xFF, (m_Host >> 16) & 0xFF, m_Host >> 24);
}

} // namespace Tessel3D
