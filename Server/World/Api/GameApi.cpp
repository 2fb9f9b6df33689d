/*
 * Wires the game's script API into the resource manager. The events come first, then the functions
 * on the host's root namespace, and finally the map loader.
 */
#include "World/Api/GameApi.h"

#include "Game/RivoServerManager.h"
#include "Scripts/ServerResourceMgr.h"
#include "World/Api/ClientGameFunctions.h"
#include "World/Api/CreationFunctions.h"
#include "World/Api/ElementListFunctions.h"
#include "World/Api/MapLoader.h"
#include "World/Api/MessageFunctions.h"

using namespace Tessel3D;

void RegisterGameApi(CRivoServerManager& game, CServerResourceMgr& resources)
{
    // The events are stored before anything else, because code such as FirePedSpawn reads
    // game.m_Events.
    game.m_Events = RegisterGameEvents(resources.GetEvents());
    ReflectedNamespace& root = resources.GetHost().GetRoot();
    RegisterCreationFunctions(game, root);
    RegisterClientGameFunctions(game, root);
    RegisterElementListFunctions(game.m_NetObjects, root);
    RegisterMessageFunctions(game.m_NetObjects, root);
    // The lambda captures the game by reference. The game must therefore outlive the resource
    // manager's use of the loader.
    resources.SetMapLoader([&game](const CElementChunk& map, CResource& resource)
                           { return LoadMap(game, map, resource); });
}
