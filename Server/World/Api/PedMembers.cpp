// Members of "Ped".

#include "World/Api/EntityMembers.h"
#include "World/Api/MemberHelpers.h"

using namespace Tessel3D;

namespace
{

// The vehicle is returned as CBaseObject* so that GetMember appends it through the object overload
// of AppendResult.
CBaseObject* GetVehicle(const CServerPed& ped)
{
    return ped.GetVehicle();
}

// -1 unless the ped sits in a vehicle.
int32_t GetSeat(const CServerPed& ped)
{
    // A ped that is entering or exiting also reads -1, because only InVehicle passes.
    return ped.GetVehicleState() == EPedVehicleState::InVehicle ? ped.GetSeat() : -1;
}

bool IsEnteringVehicle(const CServerPed& ped)
{
    EPedVehicleState state = ped.GetVehicleState();
    // Both the approach and the seat stage count as entering.
    return state == EPedVehicleState::Entering || state == EPedVehicleState::EnteringSeat;
}

bool IsExitingVehicle(const CServerPed& ped)
{
    return ped.GetVehicleState() == EPedVehicleState::Exiting;
}

// "warpIntoVehicle"(vehicle, seat).
bool WarpIntoVehicle(CNativeState& state, int, void* pUserData)
{
    CServerPed* pPed;
    CServerVehicle* pVehicle;
    uint32_t seat;
    if (!GetThisKind(state, pUserData, pPed) ||
        !state.GetObject(0, ClassOf<CServerVehicle>(GameOf(pUserData).m_Classes), pVehicle) ||
        !state.GetInteger(1, seat))
        return false;
    // The seat is range-checked before the narrowing cast, so an out-of-range value is refused
    // instead of being wrapped by the uint8_t cast.
    if (seat >= CServerVehicle::SEAT_COUNT)
        return state.SetError("invalid seat");
    // Unlike getOccupant, which returns null for a bad seat, this function raises an error.
    pPed->PutInVehicle(*pVehicle, static_cast<uint8_t>(seat));
    return true;
}

bool RemoveFromVehicle(CNativeState& state, int, void* pUserData)
{
    CServerPed* pPed;
    if (!GetThisKind(state, pUserData, pPed))
        return false;
    // The call takes no arguments beyond the receiver.
    pPed->RemoveFromVehicle();
    return true;
}

// "giveWeapon"(weapon, ammunition[, make current = false]).
bool GiveWeapon(CNativeState& state, int argumentCount, void* pUserData)
{
    CServerPed* pPed;
    int32_t weapon, ammunition;
    bool bMakeCurrent = false;
    if (!GetThisKind(state, pUserData, pPed) || !state.GetInteger(0, weapon) || !state.GetInteger(1, ammunition) ||
        (argumentCount > 2 && !state.GetBoolean(2, bMakeCurrent)))
        return false;
    pPed->GiveWeapon(weapon, ammunition, bMakeCurrent);
    return true;
}

} // namespace

void RegisterPedMembers(CRivoServerManager& game)
{
    ReflectedClass& ped = *game.m_Classes.m_pPed;
    // "skin" writes through the same SetModel that Entity's "modelIndex" uses, here on a ped
    // receiver.
    ped.AddProperty(&game, "skin", ARGUMENT_INTEGER, GetMember<CServerPed, &CServerPed::GetModel>,
                    SetMember<CServerPed, int32_t, &CServerPed::SetModel>);
    // This property and the ones that follow are registered with a getter only. Seat and vehicle
    // change only through the functions registered below.
    ped.AddProperty(&game, "vehicle", ARGUMENT_NETOBJECT, GetMember<CServerPed, GetVehicle>, nullptr);
    ped.AddProperty(&game, "seat", ARGUMENT_INTEGER, GetMember<CServerPed, GetSeat>, nullptr);
    ped.AddProperty(&game, "health", ARGUMENT_FLOAT, GetMember<CServerPed, &CServerPed::GetHealth>, nullptr);
    ped.AddProperty(&game, "armour", ARGUMENT_FLOAT, GetMember<CServerPed, &CServerPed::GetArmour>, nullptr);
    ped.AddProperty(&game, "weapon", ARGUMENT_INTEGER, GetMember<CServerPed, &CServerPed::GetWeapon>, nullptr);
    ped.AddProperty(&game, "weaponAmmunition", ARGUMENT_INTEGER, GetMember<CServerPed, &CServerPed::GetAmmunition>,
                    nullptr);
    ped.AddProperty(&game, "weaponClipAmmunition", ARGUMENT_INTEGER,
                    GetMember<CServerPed, &CServerPed::GetClipAmmunition>, nullptr);
    ped.AddProperty(&game, "weaponState", ARGUMENT_INTEGER, GetMember<CServerPed, &CServerPed::GetWeaponState>,
                    nullptr);
    ped.AddProperty(&game, "isEnteringVehicle", ARGUMENT_BOOLEAN, GetMember<CServerPed, IsEnteringVehicle>, nullptr);
    ped.AddProperty(&game, "isExitingVehicle", ARGUMENT_BOOLEAN, GetMember<CServerPed, IsExitingVehicle>, nullptr);
    // Each letter of the type string matches one read in its callback. For example, giveWeapon's
    // "tii|b" lines up with the receiver, weapon and ammunition, followed after | by the optional
    // boolean.
    ped.AddFunction("warpIntoVehicle", "txi", WarpIntoVehicle, &game);
    ped.AddFunction("removeFromVehicle", "t", RemoveFromVehicle, &game);
    ped.AddFunction("giveWeapon", "tii|b", GiveWeapon, &game);
}
