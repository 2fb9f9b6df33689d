#pragma once
// The script members of the game's element kinds (Entity, Physical, Vehicle,
// Train, Ped) and the game's members of the "Client" class.

class CRivoServerManager;

// Registers all of them; the parts below are called from here.
void RegisterEntityMembers(CRivoServerManager& game);

void RegisterVehicleMembers(CRivoServerManager& game);
void RegisterPedMembers(CRivoServerManager& game);
void RegisterClientGameMembers(CRivoServerManager& game);
