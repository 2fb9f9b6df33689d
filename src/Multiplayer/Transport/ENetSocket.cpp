/*
 * Exposes an intercepted datagram's bytes and sender, and sends replies back to that sender
 * through the server's socket.
 */
#include "Transport/ENetSocket.h"

namespace Tessel3D
{

const uint8_t* CENetSocket::GetData(size_t& length) const
{
    length = m_Length;
    return m_pData;
}

SNetAddress CENetSocket::GetSender() const
{
    return {m_Sender.host, m_Sender.port};
}

bool CENetSocket::SendTo(CUnlimitedStream* pStream)
{
    ENetBuffer buffer;
    buffer.data = const_cast<uint8_t*>(pStream->GetBuffer());
    buffer.dataLength = pStream->GetSize();
    // True only when the whole stream went out; a partial or failed send gives false.
    return enet_socket_send(m_Socket, &m_Sender, &buffer, 1) == static_cast<int>(buffer.dataLength);
}

} // namespace Tessel3D
