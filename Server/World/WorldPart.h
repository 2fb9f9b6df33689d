#pragma once
// The game's world as a part of the server, placed after the transport and before
// the scripts. Every pulse, while players are connected, it runs the element
// manager's stream check every "streaminterval" ms and, with the interval sync
// method, the sync pass every "syncinterval" ms; then it advances the world's
// clock, so the scripts' "OnProcess" sees the new time. Every client that becomes
// ready is brought up to date with the world.

#include "ServerPart.h"

#include "Engine/Thread.h"

#include <cstdint>
#include <functional>

class CPlayerMessages;
class CRivoServerManager;
class CServerNetwork;

class CWorldPart : public CServerPart
{
public:
    // Milliseconds from a fixed start; tests pass their own.
    using TimeSource = std::function<uint64_t()>;

    CWorldPart(CRivoServerManager& manager, CServerNetwork& network, CPlayerMessages& playerMessages,
               TimeSource now = Tessel3D::GetTimeMs);

    // Hands the configured sync method, priority and flags to the element manager.
    bool Start() override;
    void Pulse(double frameDelta) override;

private:
    void StreamAndSync();

    CRivoServerManager& m_Manager;
    CServerNetwork& m_Network;
    TimeSource m_Now;
    // When the next stream check and interval sync are due; the first pulse with a
    // player runs both.
    uint64_t m_NextStreamCheckMs = 0;
    uint64_t m_NextSyncMs = 0;
};
