// The game's members of "Client": its camera interior and whether trainers are
// allowed, both told to that client when a script sets them.

#include "Game/RivoClient.h"
#include "World/Api/EntityMembers.h"
#include "World/Api/MemberHelpers.h"

#include "Multiplayer/NetObjects/NetObjectMgr.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "Multiplayer/Transport/Packet.h"

using namespace Tessel3D;

namespace
{

// Resolves the object the property is read or set on as a client; a false ends the accessor.
bool GetThisClient(CNativeState& state, void* pUserData, CRivoClient*& pClient)
{
    return state.GetThis(GameOf(pUserData).m_NetObjects.GetClientClass(), pClient);
}

// Sends a one-byte message and drops the send result, so a setter succeeds even when the send does
// not.
void SendByte(CRivoClient& client, uint32_t messageId, uint8_t value)
{
    Packet packet(messageId);
    WriteValue(&packet, value);
    client.Send(&packet);
}

bool GetCameraInterior(CNativeState& state, int, void* pUserData)
{
    CRivoClient* pClient;
    if (!GetThisClient(state, pUserData, pClient))
        return false;
    // Returns the stored value; nothing is asked of the client.
    state.m_RVal.AppendInteger(pClient->m_CameraInterior);
    return true;
}

bool SetCameraInterior(CNativeState& state, int, void* pUserData)
{
    CRivoClient* pClient;
    uint8_t interior;
    if (!GetThisClient(state, pUserData, pClient) || !state.GetInteger(0, interior))
        return false;
    // The new interior is sent every time, even when it equals the stored one.
    pClient->m_CameraInterior = interior;
    SendByte(*pClient, MSG_CAMERA_INTERIOR, interior);
    return true;
}

bool GetTrainers(CNativeState& state, int, void* pUserData)
{
    CRivoClient* pClient;
    if (!GetThisClient(state, pUserData, pClient))
        return false;
    state.m_RVal.AppendBoolean(pClient->m_bTrainersAllowed);
    return true;
}

bool SetTrainers(CNativeState& state, int, void* pUserData)
{
    CRivoClient* pClient;
    bool bAllowed;
    if (!GetThisClient(state, pUserData, pClient) || !state.GetBoolean(0, bAllowed))
        return false;
    // Unlike the interior, the trainer flag is sent only when it changes, so setting the same
    // value twice sends one message.
    if (bAllowed != pClient->m_bTrainersAllowed)
    {
        pClient->m_bTrainersAllowed = bAllowed;
        SendByte(*pClient, MSG_TRAINERS_ALLOWED, bAllowed);
    }
    return true;
}

} // namespace

void RegisterClientGameMembers(CRivoServerManager& game)
{
    ReflectedClass& client = *game.m_NetObjects.GetClientClass();
    // Both properties sit on the net object manager's client class, so every client object a
    // script holds has them.
    client.AddProperty(&game, "cameraInterior", ARGUMENT_INTEGER, GetCameraInterior, SetCameraInterior);
    client.AddProperty(&game, "trainers", ARGUMENT_BOOLEAN, GetTrainers, SetTrainers);
}
