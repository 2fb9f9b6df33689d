/*
 * Starts the HTTP server only when it is enabled, and a disabled server counts as started. Stop
 * always forwards to the server.
 */
#include "Network/ResourceHttp.h"

#include "Engine/Log.h"

bool CResourceHttp::Start()
{
    if (!m_Settings.httpServer)
        return true;
    if (!m_pServer->Start(m_Settings.bindIP, m_Settings.httpPort))
    {
        Tessel3D::LogError("Failed to start the HTTP server!");
        return false;
    }
    return true;
}

void CResourceHttp::Stop()
{
    m_pServer->Stop();
}
