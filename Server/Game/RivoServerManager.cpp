#include "Game/RivoServerManager.h"

#include "Network/ServerNetwork.h"
#include "ServerSettings.h"
#include "World/Api/EntityMembers.h"
#include "World/Api/WorldFunctions.h"

#include "Engine/ScriptingHost.h"
#include "Multiplayer/NetObjects/NetObjectMgr.h"

using namespace Tessel3D;

CRivoServerManager::CRivoServerManager(CServerNetwork& network, const SServerSettings& serverSettings)
    : m_NetObjects(network.GetNetObjectMgr()), m_ServerSettings(serverSettings),
      m_Classes(AddEntityClasses(GetNamespace(), m_NetObjects.GetElementClass())),
      m_GameWorld(network.GetClients(), serverSettings, m_World)
{
    RegisterEntityMembers(*this);
    RegisterWorldFunctions(m_GameWorld, GetNamespace());
}

ReflectedNamespace& CRivoServerManager::GetNamespace()
{
    ReflectedNamespace& scope = m_NetObjects.GetHost().GetRoot().AddNamespace("rivo");
    scope.SetAlias("game");
    return scope;
}

uint32_t CRivoServerManager::GetGameId() const
{
    return m_ServerSettings.gameId;
}
