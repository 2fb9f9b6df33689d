#pragma once
// The game's messages from clients as a part of the server. Each id of the game's
// table has a handler that reads the whole message, checks that the sender may
// speak for the elements it names (it must be their syncer), fires the game's
// events and relays to the clients that have the element. A malformed message is
// dropped whole with a log line, limited per client; the sender stays connected.

#include "ServerPart.h"

#include "Engine/LogRateLimiter.h"

#include <cstdint>
#include <span>

namespace Tessel3D
{
class CNetMachine;
class CNetObject;
class CNetObjectMgr;
class Stream;
} // namespace Tessel3D

class CRivoClient;
class CRivoServerManager;
class CServerNetwork;
struct SRivoSettings;

class CGameMessages : public CServerPart
{
public:
    // Reads the message from the sender; false when it was malformed.
    using Handler = bool (*)(CGameMessages& messages, CRivoClient& sender, Tessel3D::Stream* pPayload);
    struct SHandler
    {
        uint32_t m_MessageId;
        Handler m_Handler;
    };

    // Registers the handler of every game message with the network.
    CGameMessages(CServerNetwork& network, CRivoServerManager& manager);

    // Reports the lines about malformed messages held back by the limiter.
    void Pulse(double frameDelta) override;

    CRivoServerManager& GetManager() const { return m_Manager; }
    const SRivoSettings& GetSettings() const;
    Tessel3D::CNetObjectMgr& GetElements() const;
    // The client at the index, or null.
    CRivoClient* GetClient(int32_t index) const;
    // The registered element with the id whose type has every bit of the mask and
    // whose syncer is the sender; null otherwise.
    Tessel3D::CNetObject* FindSynced(const Tessel3D::CNetMachine& sender, int32_t id, uint32_t typeMask) const;

private:
    void Handle(const SHandler& handler);

    CServerNetwork& m_Network;
    CRivoServerManager& m_Manager;
    // Lines about malformed messages, limited per client.
    Tessel3D::CLogRateLimiter m_Malformed;
};

// The handlers of each family of messages.
std::span<const CGameMessages::SHandler> PedMessageHandlers();
std::span<const CGameMessages::SHandler> VehicleMessageHandlers();
std::span<const CGameMessages::SHandler> CameraMessageHandlers();
std::span<const CGameMessages::SHandler> FourMessageHandlers();
std::span<const CGameMessages::SHandler> LocalElementHandlers();
