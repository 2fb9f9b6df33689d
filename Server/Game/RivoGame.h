#pragma once
// The Rivo games as a part of the server: the game's keys of the configuration
// (read right after the general keys), the game's constants, the client records
// of these games, and the client file checks: an admitted client is asked for the
// digests of the checked files, and until its reply matched only that reply is
// processed.

#include "Game/RivoServerManager.h"
#include "ServerPart.h"

namespace Tessel3D
{
class CDefineTable;
class CFileSystem;
class Stream;
} // namespace Tessel3D

class CAdmission;
class CConfiguration;
class CRivoClient;
class CServerNetwork;

class CRivoGame : public CServerPart
{
public:
    // Registers the game's constants, its client records, the file-check gate and
    // reply handler, and the file-check request of every admitted client. The
    // game's data files (enum headers, colour tables, checked files) come from the
    // file system.
    CRivoGame(CServerNetwork& network, CAdmission& admission, const CConfiguration& configuration,
              Tessel3D::CFileSystem& fileSystem, Tessel3D::CDefineTable& defines);

    // The client file checks, the game's enum header, world options and the
    // vehicle colour table; false when the game has no colour table.
    bool Configure(const Tessel3D::CElementChunk& root) override;

    const SRivoSettings& GetSettings() const { return m_Manager.m_Settings; }
    // The pickup stream distances are the ones scripts may change.
    void SetPickupStreamInDistance(float distance) { m_Manager.m_Settings.pickupStreamInDistance = distance; }
    void SetPickupStreamOutDistance(float distance) { m_Manager.m_Settings.pickupStreamOutDistance = distance; }
    CRivoServerManager& GetManager() { return m_Manager; }

private:
    // Marks the client as passed, or refuses it.
    void CheckFileReply(CRivoClient& client, Tessel3D::Stream* pReply);

    CServerNetwork& m_Network;
    const CConfiguration& m_Configuration;
    Tessel3D::CFileSystem& m_FileSystem;
    Tessel3D::CDefineTable& m_Defines;
    CRivoServerManager m_Manager;
};
