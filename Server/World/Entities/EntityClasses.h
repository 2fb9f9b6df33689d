#pragma once
// The script classes of the game's element kinds, created once in the game's
// namespace. Each kind's objects carry their class, so scripts see a vehicle as a
// "Vehicle" that is also a "Physical", an "Entity" and an "Element".

namespace Tessel3D
{
class ReflectedClass;
class ReflectedNamespace;
} // namespace Tessel3D

struct SEntityClasses
{
    Tessel3D::ReflectedClass* m_pEntity;
    Tessel3D::ReflectedClass* m_pPhysical;
    Tessel3D::ReflectedClass* m_pPed;
    Tessel3D::ReflectedClass* m_pPlayer;
    Tessel3D::ReflectedClass* m_pVehicle;
    Tessel3D::ReflectedClass* m_pTrain;
    Tessel3D::ReflectedClass* m_pObject;
    Tessel3D::ReflectedClass* m_pBuilding;
    Tessel3D::ReflectedClass* m_pBlip;
    Tessel3D::ReflectedClass* m_pPickup;
    Tessel3D::ReflectedClass* m_pMarker;
    Tessel3D::ReflectedClass* m_pDummy;
    Tessel3D::ReflectedClass* m_pCarGenerator;
};

// Adds the classes to the namespace; pElement is the element class they derive from.
SEntityClasses AddEntityClasses(Tessel3D::ReflectedNamespace& scope, Tessel3D::ReflectedClass* pElement);
