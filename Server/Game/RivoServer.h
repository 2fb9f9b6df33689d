#pragma once
// The game server for the Rivo games: the game-neutral server plus the game's part,
// which reads its keys right after the general ones, the world's part, which runs
// after the transport and before the scripts, and the game's messages of clients.

#include "BaseServer.h"
#include "Game/RivoGame.h"
#include "World/Messages/GameMessages.h"
#include "World/WorldPart.h"

class CRivoServer : public CBaseServer
{
public:
    explicit CRivoServer(Tessel3D::CFileSystem& fileSystem, const SCommandLine& commandLine = {},
                         Tessel3D::Context* pContext = nullptr);
    // Stops the server while the game's parts still exist.
    ~CRivoServer() override;

    CRivoGame& GetGame() { return m_Game; }

private:
    CRivoGame m_Game;
    CWorldPart m_WorldPart;
    CGameMessages m_GameMessages;
};
