#include "Game/RivoServerManager.h"

#include "ServerSettings.h"
#include "World/Api/EntityMembers.h"
#include "World/Entities/ElementTypes.h"

#include "Engine/ScriptingHost.h"
#include "Multiplayer/NetObjects/NetObjectMgr.h"

using namespace Tessel3D;

CRivoServerManager::CRivoServerManager(CNetObjectMgr& netObjects, const SServerSettings& serverSettings)
    : m_NetObjects(netObjects), m_ServerSettings(serverSettings),
      m_Classes(AddEntityClasses(GetNamespace(), netObjects.GetElementClass()))
{
    RegisterEntityMembers(*this);
    // Peds in vehicles exist only for clients that have the vehicle: vehicles come first.
    netObjects.SetStreamFirstTypeMask(ELEMENT_VEHICLE);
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
