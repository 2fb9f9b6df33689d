#pragma once
// Makes a new, unregistered element of a kind from its type id.

#include "Engine/TesselReference.h"
#include "Multiplayer/NetObjects/NetObject.h"

#include <cstdint>

class CRivoServerManager;

// The element for the ids of peds, players, vehicles, trains, objects, buildings,
// blips, pickups, markers and dummies; null for any other id.
Tessel3D::TRef<Tessel3D::CNetObject> CreateElement(CRivoServerManager& game, uint32_t typeId);
