// Members of "Vehicle" and "Train".

#include "World/Api/EntityMembers.h"
#include "World/Api/MemberHelpers.h"

#include <algorithm>

using namespace Tessel3D;

namespace
{

// "locked": statuses from 2 on are locked.
bool IsLocked(const CServerVehicle& vehicle)
{
    // Every status at or above VEHICLE_LOCKED reads as true. Writing "locked" back can therefore
    // replace a higher status with exactly VEHICLE_LOCKED.
    return vehicle.GetLockedStatus() >= VEHICLE_LOCKED;
}

void SetLocked(CServerVehicle& vehicle, bool bLocked)
{
    // Only two statuses can come out of the boolean setter.
    vehicle.SetLockedStatus(bLocked ? VEHICLE_LOCKED : VEHICLE_UNLOCKED);
}

bool SetLockedStatus(CNativeState& state, int, void* pUserData)
{
    CServerVehicle* pVehicle;
    uint32_t status;
    if (!GetThisKind(state, pUserData, pVehicle) || !state.GetInteger(0, status))
        return false;
    // The status is checked before the cast, so a large integer is refused instead of being
    // truncated to a byte that might be valid.
    if (status > VEHICLE_MAX_LOCKED_STATUS)
        return state.SetError("invalid vehicle lock status");
    pVehicle->SetLockedStatus(static_cast<uint8_t>(status));
    return true;
}

// "colour1" .. "colour4": the colour index at Which.
template <size_t Which> uint8_t GetColourIndex(const CServerVehicle& vehicle)
{
    // Which is fixed at compile time, and only 0 to 3 are instantiated below.
    return vehicle.GetColours().m_Indices[Which];
}

template <size_t Which> void SetColourIndex(CServerVehicle& vehicle, uint8_t index)
{
    // All four indices are copied, one is changed and all are written back, because
    // SetColourIndices is the only writer used. For example, setting colour2 to 5 on {1,2,3,4}
    // writes {1,5,3,4}.
    std::array<uint8_t, 4> indices = vehicle.GetColours().m_Indices;
    indices[Which] = index;
    vehicle.SetColourIndices(indices);
}

template <size_t Which> void AddColourProperty(ReflectedClass& vehicle, CRivoServerManager& game, const char* pName)
{
    vehicle.AddProperty(&game, pName, ARGUMENT_INTEGER, GetMember<CServerVehicle, GetColourIndex<Which>>,
                        SetMember<CServerVehicle, uint8_t, SetColourIndex<Which>>);
}

// Two to four colours from the arguments; the missing ones are filler.
template <class TColour>
bool GetColourArguments(CNativeState& state, int argumentCount, TColour filler, std::array<TColour, 4>& colours)
{
    // Filling first means a short call keeps filler in the rest, so setColours(7, 8) gives {7, 8,
    // 0, 0}.
    colours.fill(filler);
    // Reads start at index 0 right after the receiver, and any arguments past four are ignored.
    const size_t count = std::min<size_t>(static_cast<size_t>(argumentCount), colours.size());
    for (size_t i = 0; i < count; ++i)
    {
        // A failed read returns at once. The caller then applies nothing, so the vehicle keeps its
        // old colours.
        if (!state.GetInteger(i, colours[i]))
            return false;
    }
    return true;
}

bool SetColours(CNativeState& state, int argumentCount, void* pUserData)
{
    CServerVehicle* pVehicle;
    std::array<uint8_t, 4> indices;
    // Missing colour indices default to 0.
    if (!GetThisKind(state, pUserData, pVehicle) || !GetColourArguments<uint8_t>(state, argumentCount, 0, indices))
        return false;
    pVehicle->SetColourIndices(indices);
    return true;
}

bool SetRGBColours(CNativeState& state, int argumentCount, void* pUserData)
{
    CServerVehicle* pVehicle;
    std::array<uint32_t, 4> colours;
    if (!GetThisKind(state, pUserData, pVehicle) ||
        !GetColourArguments<uint32_t>(state, argumentCount, 0xFF000000, colours))
        return false;
    pVehicle->SetRGBColours(colours);
    return true;
}

bool RandomiseColours(CNativeState& state, int, void* pUserData)
{
    CServerVehicle* pVehicle;
    if (!GetThisKind(state, pUserData, pVehicle))
        return false;
    // The colours are randomised and then sent in a second call. SetColours and SetRGBColours make
    // no such call here.
    pVehicle->RandomiseColours();
    pVehicle->SendColours();
    return true;
}

bool Fix(CNativeState& state, int, void* pUserData)
{
    CServerVehicle* pVehicle;
    if (!GetThisKind(state, pUserData, pVehicle))
        return false;
    pVehicle->Fix();
    return true;
}

// "getOccupant"(seat): null for an empty seat or one past the nine.
bool GetOccupant(CNativeState& state, int, void* pUserData)
{
    CServerVehicle* pVehicle;
    uint32_t seat;
    if (!GetThisKind(state, pUserData, pVehicle) || !state.GetInteger(0, seat))
        return false;
    // An out-of-range seat gives null, the same as an empty seat, instead of an error.
    state.m_RVal.AppendObject(seat < CServerVehicle::SEAT_COUNT ? pVehicle->GetOccupant(seat) : nullptr);
    return true;
}

// "getOccupants"(): the peds in the seats, in seat order.
bool GetOccupants(CNativeState& state, int, void* pUserData)
{
    CServerVehicle* pVehicle;
    if (!GetThisKind(state, pUserData, pVehicle))
        return false;
    auto pArray = MakeRef<CArgumentArray>();
    // Empty seats are skipped, so array positions are not seat numbers. Peds in seats 0 and 3 give
    // two entries, with the seat 3 ped at index 1.
    for (size_t seat = 0; seat < CServerVehicle::SEAT_COUNT; ++seat)
    {
        if (CServerPed* pPed = pVehicle->GetOccupant(seat))
            pArray->AppendObject(pPed);
    }
    state.m_RVal.Append(std::move(pArray));
    return true;
}

template <uint8_t Flag> bool HasTrainFlag(const CServerTrain& train)
{
    // Flag is one bit mask, so each train property tests only its own flag.
    return train.HasTrainFlags(Flag);
}

template <uint8_t Flag> void SetTrainFlag(CServerTrain& train, bool bSet)
{
    // bSet chooses whether the flag is set or cleared. The other flags are passed through
    // untouched in the call.
    train.SetTrainFlags(Flag, bSet);
}

template <uint8_t Flag> void AddTrainFlagProperty(ReflectedClass& train, CRivoServerManager& game, const char* pName)
{
    train.AddProperty(&game, pName, ARGUMENT_BOOLEAN, GetMember<CServerTrain, HasTrainFlag<Flag>>,
                      SetMember<CServerTrain, bool, SetTrainFlag<Flag>>);
}

void RegisterTrainMembers(CRivoServerManager& game)
{
    // These properties go on the Train class, separately from the Vehicle members registered
    // above.
    ReflectedClass& train = *game.m_Classes.m_pTrain;
    train.AddProperty(&game, "track", ARGUMENT_INTEGER, GetMember<CServerTrain, &CServerTrain::GetTrack>,
                      SetMember<CServerTrain, uint8_t, &CServerTrain::SetTrack>);
    train.AddProperty(&game, "trackPosition", ARGUMENT_FLOAT, GetMember<CServerTrain, &CServerTrain::GetTrackPosition>,
                      SetMember<CServerTrain, float, &CServerTrain::SetTrackPosition>);
    train.AddProperty(&game, "speed", ARGUMENT_FLOAT, GetMember<CServerTrain, &CServerTrain::GetSpeed>,
                      SetMember<CServerTrain, float, &CServerTrain::SetSpeed>);
    // The three flags become independent boolean properties, each with its own template
    // instantiation.
    AddTrainFlagProperty<TRAIN_DERAILED>(train, game, "derailed");
    AddTrainFlagProperty<TRAIN_HEADLIGHTS>(train, game, "headlights");
    AddTrainFlagProperty<TRAIN_TAILLIGHTS>(train, game, "taillights");
}

} // namespace

void RegisterVehicleMembers(CRivoServerManager& game)
{
    ReflectedClass& vehicle = *game.m_Classes.m_pVehicle;
    vehicle.AddProperty(&game, "locked", ARGUMENT_BOOLEAN, GetMember<CServerVehicle, IsLocked>,
                        SetMember<CServerVehicle, bool, SetLocked>);
    // "lockedStatus" uses its own setter instead of SetMember so that it can refuse values above
    // VEHICLE_MAX_LOCKED_STATUS. It shares state with "locked".
    vehicle.AddProperty(&game, "lockedStatus", ARGUMENT_INTEGER,
                        GetMember<CServerVehicle, &CServerVehicle::GetLockedStatus>, SetLockedStatus);
    vehicle.AddProperty(&game, "engine", ARGUMENT_BOOLEAN, GetMember<CServerVehicle, &CServerVehicle::GetEngine>,
                        SetMember<CServerVehicle, bool, &CServerVehicle::SetEngine>);
    vehicle.AddProperty(&game, "strongGrip", ARGUMENT_BOOLEAN,
                        GetMember<CServerVehicle, &CServerVehicle::HasStrongGrip>,
                        SetMember<CServerVehicle, bool, &CServerVehicle::SetStrongGrip>);
    AddColourProperty<0>(vehicle, game, "colour1");
    AddColourProperty<1>(vehicle, game, "colour2");
    AddColourProperty<2>(vehicle, game, "colour3");
    AddColourProperty<3>(vehicle, game, "colour4");
    // The two colour functions are registered with the same type string, and their callbacks read
    // up to four integers depending on argumentCount.
    vehicle.AddFunction("setColours", "tii", SetColours, &game);
    vehicle.AddFunction("setRGBColours", "tii", SetRGBColours, &game);
    vehicle.AddFunction("randomiseColours", "t", RandomiseColours, &game);
    vehicle.AddFunction("fix", "t", Fix, &game);
    vehicle.AddFunction("getOccupant", "ti", GetOccupant, &game);
    vehicle.AddFunction("getOccupants", "t", GetOccupants, &game);
    // Train members are reached only through this call, which runs from RegisterEntityMembers.
    RegisterTrainMembers(game);
}
