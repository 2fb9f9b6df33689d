/*
 * Creates and starts the remote console server when it is enabled, and services it only while one
 * exists.
 */
#include "RemoteConsole.h"

#include "Engine/Log.h"

bool CRemoteConsole::Start()
{
    if (!m_Settings.rcon)
        return true;
    m_pServer = std::make_unique<CRConServer>(m_Commands, m_Settings.rconPasswordRecord);
    if (m_pServer->Start(m_Settings.rconPort))
        return true;
    // Dropped on failure so GetPort reports 0.
    m_pServer.reset();
    Tessel3D::LogError("Failed to start the RCon server!");
    return false;
}

void CRemoteConsole::Service(double)
{
    if (m_pServer)
        m_pServer->Service();
}
