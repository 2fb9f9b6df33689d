#pragma once
// The game server for the Rivo games: the game-neutral server plus the game's part,
// which reads its keys right after the general ones.

#include "BaseServer.h"
#include "Game/RivoGame.h"

class CRivoServer : public CBaseServer
{
public:
    explicit CRivoServer(Tessel3D::CFileSystem& fileSystem, const SCommandLine& commandLine = {},
                         Tessel3D::Context* pContext = nullptr);
    // Stops the server while the game's part still exists.
    ~CRivoServer() override;

    CRivoGame& GetGame() { return m_Game; }

private:
    CRivoGame m_Game;
};
