#pragma once
// A connectionless datagram intercepted on the server's ENet socket; answers go
// back to its sender through the same socket.

#include "Multiplayer/Transport/NetServer.h"

#include <enet/enet.h>

namespace Tessel3D
{

class CENetSocket final : public INetSocket
{
public:
    CENetSocket(ENetSocket socket, const ENetAddress& sender, const uint8_t* pData, size_t length)
        : m_Socket(socket), m_Sender(sender), m_pData(pData), m_Length(length)
    {
    }

    const uint8_t* GetData(size_t& length) const override;
    SNetAddress GetSender() const override;
    bool SendTo(CUnlimitedStream* pStream) override;

private:
    ENetSocket m_Socket;
    ENetAddress m_Sender;
    const uint8_t* m_pData;
    size_t m_Length;
};

} // namespace Tessel3D
