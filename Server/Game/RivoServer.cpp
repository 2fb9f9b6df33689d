#include "Game/RivoServer.h"

CRivoServer::CRivoServer(Tessel3D::CFileSystem& fileSystem)
    : CBaseServer(fileSystem), m_pManager(std::make_unique<CRivoServerManager>())
{
}

CRivoServer::~CRivoServer()
{
    // Resources first, while the transport still takes their last messages; then the
    // transport, whose thread would otherwise answer queries through this object
    // while it is being torn down.
    m_pResourceMgr.reset();
    ReplaceTransport(nullptr);
}

bool CRivoServer::LoadConfiguration(const Tessel3D::CElementChunk& root)
{
    return CBaseServer::LoadConfiguration(root) && LoadGameConfiguration(root);
}
