#include "Game/RivoServer.h"

CRivoServer::CRivoServer() : m_pManager(std::make_unique<CRivoServerManager>()) {}

bool CRivoServer::LoadConfiguration(const Tessel3D::CElementChunk& root)
{
    return CBaseServer::LoadConfiguration(root) && LoadGameConfiguration(root);
}
