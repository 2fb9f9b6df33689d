#pragma once
// The base the game server derives from: turns received packets into
// (peer, message id, payload stream) calls, dropping anything without a valid
// header, and leaves connections and connectionless datagrams to the derived class.

#include "Multiplayer/Transport/NetServer.h"

namespace Tessel3D
{

class CNetServerCompatibilityShim : public INetServerEvents
{
public:
    // Packets shorter than the header or with another signature never get here.
    void OnReceive(NetPeer peer, const uint8_t* pData, size_t length) final;
    // Not consumed unless a derived class answers it.
    bool OnUnconnectedPacket(INetSocket* pSocket, int reserved) override { return false; }

protected:
    ~CNetServerCompatibilityShim() = default;

    // The stream is positioned after the header.
    virtual void ProcessPacket(NetPeer peer, uint32_t messageId, Stream* pPayload) = 0;
};

} // namespace Tessel3D
