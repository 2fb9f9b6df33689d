/*
 * Adds three properties to the server namespace: syncLocalEntities can only be read, as its setter
 * is null, while the two pickup stream distances are written through CRivoGame's setters.
 */
#include "Game/RivoServerFunctions.h"

#include "Game/RivoGame.h"
#include "Scripts/ScriptProperties.h"

using namespace Tessel3D;

void RegisterRivoServerFunctions(CRivoGame& game, ReflectedNamespace& server)
{
    server.AddProperty(&game, "syncLocalEntities", ARGUMENT_BOOLEAN,
                       GetSetting<CRivoGame, &SRivoSettings::syncLocalEntities>, nullptr);
    AddStreamDistance<CRivoGame, &SRivoSettings::pickupStreamInDistance, &CRivoGame::SetPickupStreamInDistance>(
        server, game, "pickupStreamInDistance");
    AddStreamDistance<CRivoGame, &SRivoSettings::pickupStreamOutDistance, &CRivoGame::SetPickupStreamOutDistance>(
        server, game, "pickupStreamOutDistance");
}
