#pragma once
// The game server for the Rivo games: the game-neutral server plus the game's
// manager and the settings only these games have.

#include "BaseServer.h"
#include "Game/RivoServerManager.h"

class CRivoClient;

#include <cstdint>
#include <memory>

struct SRivoSettings
{
    bool syncLocalEntities = false; // clients may create their own vehicles and peds
    float pickupStreamInDistance = 50.0f;
    float pickupStreamOutDistance = 100.0f;
    // Options of the fourth game.
    bool fourNativeMultiplayer = false;
    int32_t fourGameMode = 8;
    int32_t fourEpisode = -1;
};

class CRivoServer : public CBaseServer
{
public:
    explicit CRivoServer(Tessel3D::CFileSystem& fileSystem);
    // Stops the resources while the game manager their scripts use still exists.
    ~CRivoServer() override;

    // The general settings, then the game's: client file checks, the game's enum
    // header, world options and the vehicle colour table.
    bool LoadConfiguration(const Tessel3D::CElementChunk& root) override;

    SRivoSettings m_GameSettings;
    std::unique_ptr<CRivoServerManager> m_pManager;

protected:
    // Only the file-check reply is processed until a client has passed the check.
    void ProcessPacket(Tessel3D::NetPeer peer, uint32_t messageId, Tessel3D::Stream* pPayload) override;
    // A Rivo client, told whether trainers are allowed by the "trainers" variable.
    Tessel3D::TRef<Tessel3D::CNetMachine> CreateClient() override;
    // Asks the client for the digests of the checked game files.
    void OnClientAdmitted(Tessel3D::CNetMachine* pClient) override;

private:
    bool LoadGameConfiguration(const Tessel3D::CElementChunk& root);
    // Marks the client as passed (true), or refuses it.
    bool CheckFileReply(CRivoClient* pClient, Tessel3D::Stream* pReply);
};
