/*
 * Builds the Rivo server on the game-neutral base, then places the game part before the network
 * part, and the world part and game messages before the scripts part.
 */
#include "Game/RivoServer.h"

#include "World/Api/GameApi.h"

CRivoServer::CRivoServer(Tessel3D::CFileSystem& fileSystem, const SCommandLine& commandLine,
                         Tessel3D::Context* pContext)
    : CBaseServer(fileSystem, commandLine, pContext),
      m_Game(GetNetwork(), GetAdmission(), GetConfiguration(), fileSystem, GetResourceMgr().GetHost().GetDefines()),
      m_WorldPart(m_Game.GetManager(), GetNetwork(), GetPlayerMessages()),
      m_GameMessages(GetNetwork(), m_Game.GetManager())
{
    InsertPartBefore(GetNetwork(), m_Game);
    InsertPartBefore(GetScripts(), m_WorldPart);
    InsertPartBefore(GetScripts(), m_GameMessages);
    RegisterGameApi(m_Game.GetManager(), GetResourceMgr());
}

CRivoServer::~CRivoServer()
{
    // Stop runs here, before the members m_GameMessages, m_WorldPart and m_Game are destroyed.
    Stop();
}
