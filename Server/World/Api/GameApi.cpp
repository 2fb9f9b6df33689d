#include "World/Api/GameApi.h"

#include "Game/RivoServerManager.h"
#include "Scripts/ServerResourceMgr.h"
#include "World/Api/MessageFunctions.h"

using namespace Tessel3D;

void RegisterGameApi(CRivoServerManager& manager, CServerResourceMgr& resources, CNetObjectMgr& netObjects)
{
    manager.m_Events = RegisterGameEvents(resources.GetEvents());
    ReflectedNamespace& root = resources.GetHost().GetRoot();
    RegisterMessageFunctions(netObjects, root);
}
