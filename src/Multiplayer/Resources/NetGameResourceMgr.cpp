/*
 * Resource manager that owns the network handler registry and drops each stopping resource's
 * handlers.
 */
#include "Multiplayer/Resources/NetGameResourceMgr.h"

namespace Tessel3D
{

CNetGameResourceMgr::CNetGameResourceMgr(CFileSystem* pFileSystem, bool bServer)
    : CResourceMgr(pFileSystem, bServer), m_NetworkHandlers(GetHost())
{
}

CNetGameResourceMgr::~CNetGameResourceMgr()
{
    StopAllResources();
}

void CNetGameResourceMgr::OnResourceStopping(CResource* pResource)
{
    // Marks or erases every handler this resource registered.
    m_NetworkHandlers.RemoveResourceHandlers(pResource);
}

} // namespace Tessel3D
