#include "Game/RivoServerManager.h"

#include "Network/ServerNetwork.h"
#include "World/Api/WorldFunctions.h"

#include "Engine/Reflection.h"
#include "Engine/ScriptingHost.h"

CRivoServerManager::CRivoServerManager(CServerNetwork& network, const SServerSettings& settings)
    : m_GameWorld(network.GetClients(), settings, m_World),
      m_Namespace(network.GetNetObjectMgr().GetHost().GetRoot().AddNamespace("rivo"))
{
    m_Namespace.SetAlias("game");
    RegisterWorldFunctions(m_GameWorld, m_Namespace);
}
