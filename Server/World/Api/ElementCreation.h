#pragma once
// Elements that scripts and maps create. Each records the resource that created
// it and is registered (it has a network id) before anybody sees it.

#include "Engine/TesselReference.h"

#include <cstdint>

namespace Tessel3D
{
class CNetObject;
class CResource;
} // namespace Tessel3D

class CRivoServerManager;
class CServerPed;
class CServerVehicle;

// The first game's train model: a vehicle of it is a train.
constexpr int32_t TRAIN_MODEL = 124;

// Registers the element as created by the resource; false when the element table
// is full (the element stays unregistered).
bool RegisterCreated(CRivoServerManager& game, Tessel3D::CNetObject* pElement, Tessel3D::CResource* pResource);

// A registered vehicle of the model (a train for the train model in the first
// game) with random colours for it, at the origin; null when the table is full.
Tessel3D::TRef<CServerVehicle> CreateVehicle(CRivoServerManager& game, int32_t model, Tessel3D::CResource* pResource);

// "OnPedSpawn" for the ped, after a script or a client spawned it.
void FirePedSpawn(CRivoServerManager& game, CServerPed& ped);
