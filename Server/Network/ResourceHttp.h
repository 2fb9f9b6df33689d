#pragma once
// The part that runs the HTTP resource file server: started on the bind address
// and HTTP port when the configuration enables it, stopped at shutdown. With the
// server disabled the port is never opened.

#include "ServerPart.h"
#include "ServerSettings.h"

#include "Web/HttpServer.h"

#include <memory>

class CResourceHttp : public CServerPart
{
public:
    explicit CResourceHttp(const SServerSettings& settings) : m_Settings(settings) {}

    // A failure to start is logged as "Failed to start the HTTP server!" and fails
    // the start-up.
    bool Start() override;
    void Stop() override;

    // Puts another HTTP server in place of the real one (tests use one that opens
    // no socket). Only before Start.
    void ReplaceServer(std::unique_ptr<CHttpServer> pServer) { m_pServer = std::move(pServer); }

private:
    const SServerSettings& m_Settings;
    std::unique_ptr<CHttpServer> m_pServer = std::make_unique<CHttpServer>();
};
