/*
 * Checks each game-protocol datagram's header and hands its message id and remaining payload to
 * ProcessPacket.
 */
#include "Multiplayer/Transport/NetServerCompatibilityShim.h"

#include "Multiplayer/Transport/Packet.h"

namespace Tessel3D
{

void CNetServerCompatibilityShim::OnReceive(NetPeer peer, const uint8_t* pData, size_t length)
{
    CMemoryStream stream(pData, length);
    uint32_t signature;
    uint32_t messageId;
    // Data too short for the header, or with another signature, is dropped silently.
    if (!ReadValue(&stream, signature) || !ReadValue(&stream, messageId) || signature != Packet::SIGNATURE)
        return;
    ProcessPacket(peer, messageId, &stream);
}

} // namespace Tessel3D
