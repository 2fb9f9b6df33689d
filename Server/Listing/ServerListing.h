#pragma once
// What the rest of the server tells the server listing: players joining and
// leaving, and scripts changing the server name or game mode. The listing passes
// each on to the listing service while it has a connection (or one opening).

#include <cstdint>
#include <string_view>

namespace Tessel3D
{
class CNetMachine;
}

class IServerListing
{
public:
    virtual ~IServerListing() = default;

    // A client was admitted and holds its slot.
    virtual void OnPlayerJoined(const Tessel3D::CNetMachine& client) = 0;
    // The admitted client of the slot was removed.
    virtual void OnPlayerLeft(int32_t index) = 0;
    virtual void OnGameModeChanged(std::string_view gameMode) = 0;
    virtual void OnServerNameChanged(std::string_view serverName) = 0;
};
