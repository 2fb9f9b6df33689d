#pragma once
// The resource manager of a networked game: it adds the registry of script network
// events, whose handlers go when the resource whose scripts added them stops.

#include "Multiplayer/NetworkEvents/NetworkHandlers.h"
#include "Scripting/Resources/ResourceMgr.h"

namespace Tessel3D
{

class CNetGameResourceMgr : public CResourceMgr
{
public:
    CNetGameResourceMgr(CFileSystem* pFileSystem, bool bServer);
    // Stops the resources while the network handlers still exist, so that scripts
    // running on the way out find the registry.
    ~CNetGameResourceMgr() override;

    void OnResourceStopping(CResource* pResource) override;

    CNetworkHandlers& GetNetworkHandlers() { return m_NetworkHandlers; }

private:
    CNetworkHandlers m_NetworkHandlers;
};

} // namespace Tessel3D
