#pragma once
// Players: the ped a client plays. It goes when its client lets it go, and a
// position the server sets is told to the clients with message 180, because
// players move themselves.

#include "World/Entities/ServerPed.h"

#include <array>

class CServerPlayer : public CServerPed
{
public:
    explicit CServerPlayer(CRivoServerManager& game);

    // Sync data: the ped's; except in the fourth game followed by the player's own
    // fields. A player driving (seat 0) makes its syncer the vehicle's syncer.
    bool ReadSyncData(Tessel3D::Stream* pStream) override;
    bool WriteSyncData(Tessel3D::Stream* pStream) override;
    // Stores the position and tells the clients that have the player (message 180).
    bool SetPosition(const Tessel3D::Vector3D& position) override;

private:
    // Carried for the clients; the server does not read them.
    uint16_t m_Value1 = 0;
    std::array<uint8_t, 48> m_Block{};
    uint32_t m_Value2 = 0;
    bool m_bFlag = true;
    uint16_t m_Value3 = 4;
};
