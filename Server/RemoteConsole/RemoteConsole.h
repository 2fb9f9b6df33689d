#pragma once
// The part that runs the remote console: started on the remote console port when
// the configuration enables it, polled in every pulse, stopped at shutdown.

#include "RConServer.h"
#include "ServerPart.h"
#include "ServerSettings.h"

#include <memory>

class CRemoteConsole : public CServerPart
{
public:
    CRemoteConsole(const SServerSettings& settings, Tessel3D::CCommandRegistry& commands)
        : m_Settings(settings), m_Commands(commands)
    {
    }

    // A failure to listen is logged as "Failed to start the RCon server!" and fails
    // the start-up.
    bool Start() override;
    void Service(double frameDelta) override;
    void Stop() override { m_pServer.reset(); }

    // The port listened on; 0 while not running.
    uint16_t GetPort() const { return m_pServer ? m_pServer->GetPort() : 0; }

private:
    const SServerSettings& m_Settings;
    Tessel3D::CCommandRegistry& m_Commands;
    std::unique_ptr<CRConServer> m_pServer;
};
