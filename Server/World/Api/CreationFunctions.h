#pragma once
// The functions that create elements: "createVehicle", "createPed" and the other
// kinds in the game's namespace, and "spawnPlayer" in the root namespace, which
// gives a client a new player element.

namespace Tessel3D
{
class ReflectedNamespace;
}

class CRivoServerManager;

void RegisterCreationFunctions(CRivoServerManager& game, Tessel3D::ReflectedNamespace& root);
