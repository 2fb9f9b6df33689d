#pragma once
// The game's world as a part of the server, placed after the transport and before
// the scripts: every pulse it advances the world's clock (the scripts' "OnProcess"
// then sees the new time), and every client that becomes ready is brought up to
// date with the world.

#include "ServerPart.h"

class CPlayerMessages;
class CRivoServerManager;

class CWorldPart : public CServerPart
{
public:
    CWorldPart(CRivoServerManager& manager, CPlayerMessages& playerMessages);

    void Pulse(double frameDelta) override;

private:
    CRivoServerManager& m_Manager;
};
