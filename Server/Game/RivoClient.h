#pragma once
// A client of a Rivo game server: the net machine plus what this game tracks per
// client.

#include "Multiplayer/NetMachines/NetMachine.h"

#include <cstdint>
#include <optional>
#include <string>

class CRivoClient : public Tessel3D::CNetMachine
{
public:
    using CNetMachine::CNetMachine;

    // Set by a file-check reply that matched; until then only that reply is processed.
    bool m_bFileCheckPassed = false;
    // Told to the client; the server itself does not act on it.
    bool m_bTrainersAllowed = true;
    // The interior the client's camera is in, as the client or a script last said.
    uint8_t m_CameraInterior = 0;
    // The fourth game's session: whether the client is in one, its game mode (-1
    // for none) and number. Peers relay to each other only within a session.
    bool m_bInSession = false;
    int32_t m_SessionGameMode = -1;
    uint32_t m_SessionNumber = 0;
    // What the client reported about the session it hosts, for the peers that ask.
    std::optional<std::string> m_HostData;
};
