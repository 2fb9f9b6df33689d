/*
 * Script functions that change one client's state and tell that client with a single packet: a
 * camera fade, and for the fourth game the session pair (game mode, episode) set by quick match,
 * hosting or joining a host. Each resolves its client argument through the net object manager's
 * client class. Each returns to the script whether the send succeeded, while a false from the
 * function itself means a bad argument or the wrong game.
 */
#include "World/Api/ClientGameFunctions.h"

#include "Game/GameTable.h"
#include "Game/RivoClient.h"
#include "Game/RivoServerManager.h"

#include "Engine/NativeState.h"
#include "Multiplayer/NetObjects/NetObjectMgr.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "Multiplayer/Transport/Packet.h"

using namespace Tessel3D;

namespace
{

// Bits of the fade message's first byte.
constexpr uint8_t FADE_IN = 0x01;
constexpr uint8_t FADE_COLOUR = 0x02;

CRivoServerManager& GameOf(void* pUserData)
{
    return *static_cast<CRivoServerManager*>(pUserData);
}

bool GetClient(CNativeState& state, void* pUserData, size_t index, CRivoClient*& pClient)
{
    return state.GetObject(index, GameOf(pUserData).m_NetObjects.GetClientClass(), pClient);
}

// (client, fade in[, duration = 1.0][, colour = 0]): message 108; a colour other
// than 0 follows the duration.
bool FadeCamera(CNativeState& state, int argumentCount, void* pUserData)
{
    CRivoClient* pClient;
    bool bFadeIn;
    float duration = 1.0f;
    uint32_t colour = 0;
    // Duration and colour are read only when the script passed them, so argumentCount decides
    // which defaults stay.
    if (!GetClient(state, pUserData, 0, pClient) || !state.GetBoolean(1, bFadeIn) ||
        (argumentCount > 2 && !state.GetNumber(2, duration)) || (argumentCount > 3 && !state.GetInteger(3, colour)))
        return false;
    Packet packet(MSG_CAMERA_FADE);
    // Example: a fade in with colour 0x00FF00FF gives first byte 0x03, then the duration, then the
    // colour; a fade out with the default colour gives 0x00 and the duration only.
    WriteValue(&packet, static_cast<uint8_t>((bFadeIn ? FADE_IN : 0) | (colour != 0 ? FADE_COLOUR : 0)));
    WriteValue(&packet, duration);
    if (colour != 0)
        WriteValue(&packet, colour);
    state.m_RVal.AppendBoolean(pClient->Send(&packet));
    return true;
}

bool RequireFourthGame(CNativeState& state, void* pUserData)
{
    // SetError's result becomes the check's result, the same value every failure path here
    // returns.
    return GameOf(pUserData).GetGameId() == GAME_RIVO_FOUR || state.SetError("Rivo Four specific function.");
}

// (client, game mode, episode): the client's session becomes the pair, told with
// the message (135 for a quick match, 136 to host).
template <uint32_t MESSAGE> bool StartSession(CNativeState& state, int, void* pUserData)
{
    CRivoClient* pClient;
    int32_t gameMode;
    uint32_t episode;
    if (!RequireFourthGame(state, pUserData) || !GetClient(state, pUserData, 0, pClient) ||
        !state.GetInteger(1, gameMode) || !state.GetInteger(2, episode))
        return false;
    // The session is stored before sending, so it stays even when the send fails.
    pClient->m_SessionGameMode = gameMode;
    pClient->m_SessionNumber = episode;
    Packet packet(MESSAGE);
    WriteValue(&packet, static_cast<uint32_t>(gameMode));
    WriteValue(&packet, episode);
    state.m_RVal.AppendBoolean(pClient->Send(&packet));
    return true;
}

// (client, host): the client takes the host's session, told with message 137.
bool JoinSession(CNativeState& state, int, void* pUserData)
{
    CRivoClient* pClient;
    CRivoClient* pHost;
    if (!RequireFourthGame(state, pUserData) || !GetClient(state, pUserData, 0, pClient) ||
        !GetClient(state, pUserData, 1, pHost))
        return false;
    pClient->m_SessionGameMode = pHost->m_SessionGameMode;
    pClient->m_SessionNumber = pHost->m_SessionNumber;
    Packet packet(MSG_FOUR_JOIN_SESSION);
    WriteValue(&packet, static_cast<uint32_t>(pHost->m_SessionGameMode));
    WriteValue(&packet, pHost->m_SessionNumber);
    // Unlike the start messages, the join message carries the host's index as a third u32 after
    // the pair.
    WriteValue(&packet, static_cast<uint32_t>(pHost->GetIndex()));
    state.m_RVal.AppendBoolean(pClient->Send(&packet));
    return true;
}

} // namespace

void RegisterClientGameFunctions(CRivoServerManager& game, ReflectedNamespace& root)
{
    ReflectedNamespace& scope = game.GetNamespace();
    // Letters before the bar are required arguments and those after it are optional, in the order
    // the function reads them.
    scope.AddFunction("fadeCamera", "xb|fi", FadeCamera, &game);
    root.AddFunction("fadeCamera", "xb|fi", FadeCamera, &game, 1);
    scope.AddFunction("quickMatch", "xii", StartSession<MSG_FOUR_QUICK_MATCH>, &game);
    scope.AddFunction("hostSession", "xii", StartSession<MSG_FOUR_HOST_SESSION>, &game);
    scope.AddFunction("joinSession", "xx", JoinSession, &game);
}
