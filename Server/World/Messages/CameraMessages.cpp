// The client's camera: message 151 tells the interior it is in.

#include "Game/RivoClient.h"
#include "World/Messages/GameMessages.h"

#include "Multiplayer/Transport/MessageIds.h"

using namespace Tessel3D;

namespace
{

bool ReadCameraInterior(CGameMessages&, CRivoClient& sender, Stream* pPayload)
{
    return ReadValue(pPayload, sender.m_CameraInterior);
}

constexpr CGameMessages::SHandler HANDLERS[] = {{MSG_CAMERA_INTERIOR, ReadCameraInterior}};

} // namespace

std::span<const CGameMessages::SHandler> CameraMessageHandlers()
{
    return HANDLERS;
}
