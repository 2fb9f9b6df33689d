/*
 * Registers the script class tree for the entity kinds. Each class is added with its parent's
 * pointer, so a parent must be created before its children. Entity derives from the element class;
 * Physical and Building derive from Entity. Ped, Vehicle and Object derive from Physical, Player
 * from Ped and Train from Vehicle. Blip, Pickup, Marker, Dummy and CarGenerator derive directly
 * from the element class.
 */
#include "World/Entities/EntityClasses.h"

#include "Engine/Reflection.h"

using namespace Tessel3D;

SEntityClasses AddEntityClasses(ReflectedNamespace& scope, ReflectedClass* pElement)
{
    SEntityClasses classes;
    classes.m_pEntity = &scope.AddClass("Entity", pElement);
    classes.m_pPhysical = &scope.AddClass("Physical", classes.m_pEntity);
    classes.m_pPed = &scope.AddClass("Ped", classes.m_pPhysical);
    classes.m_pPlayer = &scope.AddClass("Player", classes.m_pPed);
    classes.m_pVehicle = &scope.AddClass("Vehicle", classes.m_pPhysical);
    classes.m_pTrain = &scope.AddClass("Train", classes.m_pVehicle);
    classes.m_pObject = &scope.AddClass("Object", classes.m_pPhysical);
    classes.m_pBuilding = &scope.AddClass("Building", classes.m_pEntity);
    classes.m_pBlip = &scope.AddClass("Blip", pElement);
    classes.m_pPickup = &scope.AddClass("Pickup", pElement);
    classes.m_pMarker = &scope.AddClass("Marker", pElement);
    classes.m_pDummy = &scope.AddClass("Dummy", pElement);
    classes.m_pCarGenerator = &scope.AddClass("CarGenerator", pElement);
    return classes;
}
