/*
 * Sets up the Rivo game's script side around the shared net object manager: entity classes and
 * members, the world functions in the "rivo" namespace, and vehicles streamed first. The server
 * settings are held by reference, so GetGameId reads the current gameId.
 */
#include "Game/RivoServerManager.h"

#include "ServerSettings.h"
#include "World/Api/EntityMembers.h"
#include "World/Api/WorldFunctions.h"
#include "World/Entities/ElementTypes.h"

#include "Engine/ScriptingHost.h"
#include "Multiplayer/NetObjects/NetObjectMgr.h"

using namespace Tessel3D;

CRivoServerManager::CRivoServerManager(CNetObjectMgr& netObjects, const CClientTable& clients,
                                       const SServerSettings& serverSettings)
    : m_NetObjects(netObjects), m_ServerSettings(serverSettings),
      m_Classes(AddEntityClasses(GetNamespace(), m_NetObjects.GetElementClass())),
      m_GameWorld(clients, serverSettings, m_World)
{
    RegisterEntityMembers(*this);
    // Peds in vehicles exist only for clients that have the vehicle: vehicles come first.
    m_NetObjects.SetStreamFirstTypeMask(ELEMENT_VEHICLE);
    RegisterWorldFunctions(m_GameWorld, GetNamespace());
}

ReflectedNamespace& CRivoServerManager::GetNamespace()
{
    ReflectedNamespace& scope = m_NetObjects.GetHost().GetRoot().AddNamespace("rivo");
    // Scripts can also reach this namespace under the name "game".
    scope.SetAlias("game");
    return scope;
}

uint32_t CRivoServerManager::GetGameId() const
{
    return m_ServerSettings.gameId;
}
