#pragma once
// "getVehicles", "getPlayers" ... and their counts "getVehicleCount" ...: the
// registered elements of one kind, in table order.

namespace Tessel3D
{
class CNetObjectMgr;
class ReflectedNamespace;
} // namespace Tessel3D

void RegisterElementListFunctions(Tessel3D::CNetObjectMgr& manager, Tessel3D::ReflectedNamespace& root);
