#include "Game/RivoServer.h"

CRivoServer::CRivoServer(Tessel3D::CFileSystem& fileSystem)
    : CBaseServer(fileSystem), m_pManager(std::make_unique<CRivoServerManager>())
{
}

CRivoServer::~CRivoServer()
{
    m_pResourceMgr.reset();
}

bool CRivoServer::LoadConfiguration(const Tessel3D::CElementChunk& root)
{
    return CBaseServer::LoadConfiguration(root) && LoadGameConfiguration(root);
}
