#include "World/WorldPart.h"

#include "Game/RivoServerManager.h"
#include "Network/PlayerMessages.h"

using namespace Tessel3D;

CWorldPart::CWorldPart(CRivoServerManager& manager, CPlayerMessages& playerMessages) : m_Manager(manager)
{
    playerMessages.AddReadyStep([this](CNetMachine& client) { m_Manager.m_GameWorld.SyncJoiningClient(client); });
}

void CWorldPart::Pulse(double frameDelta)
{
    m_Manager.m_GameWorld.Process(frameDelta);
}
