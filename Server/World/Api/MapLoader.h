#pragma once
// The map documents of resources: each "vehicle" and "pickup" element becomes an
// element of the world created by the resource; other elements are left alone.

namespace Tessel3D
{
class CElementChunk;
class CResource;
} // namespace Tessel3D

class CRivoServerManager;

// Creates the map's vehicles and pickups in document order. Attributes: position
// "posX", "posY", "posZ" (or "x", "y", "z"), "model", and for vehicles the heading
// in degrees, "angle" or else "rotZ". An element whose position is not finite is
// skipped with a log line. False when the world has no room for one more.
bool LoadMap(CRivoServerManager& game, const Tessel3D::CElementChunk& map, Tessel3D::CResource& resource);
