#pragma once
// The world's script members in the game's namespace: the clock in "time"
// (minuteDuration, hour, minute, second, day), "weather", "forceWeather" and
// "ssvBridgeEnabled".

namespace Tessel3D
{
class ReflectedNamespace;
}

class CWorld;

void RegisterWorldFunctions(CWorld& world, Tessel3D::ReflectedNamespace& game);
