/*
 * Wires the configured sync options into the element manager at start, brings each ready client up
 * to date with the world, and on each pulse runs stream checks and interval sync on their own
 * timers before processing the world.
 */
#include "World/WorldPart.h"

#include "Game/RivoServerManager.h"
#include "Network/PlayerMessages.h"
#include "Network/ServerNetwork.h"
#include "ServerSettings.h"

#include "Multiplayer/NetObjects/NetObjectMgr.h"

using namespace Tessel3D;

CWorldPart::CWorldPart(CRivoServerManager& manager, CServerNetwork& network, CPlayerMessages& playerMessages,
                       TimeSource now)
    : m_Manager(manager), m_Network(network), m_Now(std::move(now))
{
    // The step captures this, so this part must outlive every ready step that playerMessages can
    // still run.
    playerMessages.AddReadyStep([this](CNetMachine& client) { m_Manager.m_GameWorld.SyncJoiningClient(client); });
}

bool CWorldPart::Start()
{
    const SServerSettings& settings = m_Manager.m_ServerSettings;
    // Example: reliable on and unsequenced off gives NET_SEND_RELIABLE alone; both off gives 0.
    int flags = (settings.syncPacketReliable ? NET_SEND_RELIABLE : 0) |
                (settings.syncPacketUnsequenced ? NET_SEND_UNSEQUENCED : 0);
    m_Manager.m_NetObjects.SetSyncSendOptions(static_cast<int>(settings.syncPacketPriority), flags);
    m_Manager.m_NetObjects.SetReplaySync(settings.syncMethod == ESyncMethod::Replay);
    return true;
}

void CWorldPart::Pulse(double frameDelta)
{
    if (m_Network.GetPlayerCount() > 0)
        StreamAndSync();
    m_Manager.m_GameWorld.Process(frameDelta);
}

void CWorldPart::StreamAndSync()
{
    const SServerSettings& settings = m_Manager.m_ServerSettings;
    CNetObjectMgr& elements = m_Manager.m_NetObjects;
    uint64_t now = m_Now();
    if (now >= m_NextStreamCheckMs)
    {
        // The next due time counts from now, not from the missed due time: with interval 500, due
        // 1000 and a pulse at 1300, the next check is due at 1800, with no catch-up runs.
        m_NextStreamCheckMs = now + settings.streamInterval;
        elements.StreamCheck();
    }
    // Other sync methods leave m_NextSyncMs untouched and send nothing here.
    if (settings.syncMethod == ESyncMethod::Interval && now >= m_NextSyncMs)
    {
        m_NextSyncMs = now + settings.syncInterval;
        elements.SendSync();
    }
}
