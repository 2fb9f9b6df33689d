#pragma once
// The HTTP resource file server. Clients fetch the files of running resources from
// "htdocs" below the working directory; "/sig" (any letter case) answers "TRMP" so
// a client can tell it reached this kind of server. Every connection is served on
// the server's own "HttpMgr" thread; the caller's thread only starts and stops it.

#include <cstdint>
#include <memory>
#include <string>

class CHttpServer
{
public:
    CHttpServer();
    CHttpServer(const CHttpServer&) = delete;
    CHttpServer& operator=(const CHttpServer&) = delete;
    // Stops the server if it runs.
    virtual ~CHttpServer();

    // Listens on the bind address (empty: every interface) and port (0: any free
    // port) and starts the "HttpMgr" thread. False if it runs already or the
    // address cannot be used (the reason has been logged).
    virtual bool Start(const std::string& bindIP, uint16_t port);
    // Closes the listener and every connection and ends the thread.
    virtual void Stop();

    bool IsRunning() const { return m_pImpl != nullptr; }
    // The port listened on while running; 0 otherwise.
    uint16_t GetPort() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};
