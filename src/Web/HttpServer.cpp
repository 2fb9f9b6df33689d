/*
 * Runs the file server on one background thread that drives a single-threaded io_context. Start
 * binds the listener, spawns the accept loop and only then starts the thread; the Impl is kept
 * only once all of that has succeeded. Stop halts the context, joins the thread and destroys the
 * Impl, whose members then go in reverse declaration order.
 */
#include "Web/HttpServer.h"

#include "ConnectionLimits.h"
#include "DocumentRoot.h"
#include "HttpSession.h"
#include "Listener.h"

#include "Engine/Log.h"
#include "Engine/Thread.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <filesystem>

namespace asio = boost::asio;
using asio::ip::tcp;
using Tessel3D::LogError;

namespace
{

constexpr size_t MAX_CONNECTIONS_PER_ADDRESS = 16;
constexpr size_t MAX_CONNECTIONS = 512;

} // namespace

// Declared so that the context goes after the listener and before the limits its
// connections give back their slots to.
struct CHttpServer::Impl
{
    CConnectionLimits limits{MAX_CONNECTIONS_PER_ADDRESS, MAX_CONNECTIONS};
    std::filesystem::path documentRoot;
    uint16_t port = 0;
    // The concurrency hint of 1 matches the single thread that runs the context.
    asio::io_context context{1};
    tcp::acceptor acceptor{context};
    Tessel3D::CThreadCB thread{"HttpMgr", &Impl::Run, this};

    static uint32_t Run(Tessel3D::CThreadCB*, void* pUser)
    {
        static_cast<Impl*>(pUser)->context.run();
        return 0;
    }

    void Serve(tcp::socket socket, std::unique_ptr<CConnectionSlot> pSlot)
    {
        // Each connection becomes a detached coroutine that owns its socket, its slot and its own
        // copy of the root.
        asio::co_spawn(context, ServeHttpConnection(std::move(socket), std::move(pSlot), documentRoot), asio::detached);
    }
};

CHttpServer::CHttpServer() = default;

CHttpServer::~CHttpServer()
{
    Stop();
}

bool CHttpServer::Start(const std::string& bindIP, uint16_t port)
{
    if (m_pImpl)
        return false;
    auto pImpl = std::make_unique<Impl>();
    boost::system::error_code error;
    asio::ip::address address =
        bindIP.empty() ? asio::ip::address(asio::ip::address_v4::any()) : asio::ip::make_address(bindIP, error);
    if (!error)
        error = OpenListener(pImpl->acceptor, tcp::endpoint(address, port));
    if (error)
    {
        LogError("The HTTP server cannot listen on %s:%hu: %s", bindIP.c_str(), port, error.message().c_str());
        return false;
    }
    // The port is read back from the bound socket, so a requested port of 0 reports the one the
    // system picked.
    pImpl->port = pImpl->acceptor.local_endpoint(error).port();
    pImpl->documentRoot = GetWorkingDocumentRoot();
    Impl& impl = *pImpl;
    // The lambda holds a reference to impl, which stays valid after pImpl moves into m_pImpl,
    // since only the pointer moves.
    asio::co_spawn(impl.context,
                   AcceptConnections(impl.acceptor, impl.limits,
                                     [&impl](tcp::socket socket, std::unique_ptr<CConnectionSlot> pSlot)
                                     { impl.Serve(std::move(socket), std::move(pSlot)); }),
                   asio::detached);
    if (!pImpl->thread.Start())
    {
        LogError("The HTTP server cannot start its thread");
        return false;
    }
    m_pImpl = std::move(pImpl);
    return true;
}

void CHttpServer::Stop()
{
    if (!m_pImpl)
        return;
    m_pImpl->context.stop();
    m_pImpl->thread.Join();
    m_pImpl.reset();
}

uint16_t CHttpServer::GetPort() const
{
    return m_pImpl ? m_pImpl->port : 0;
}
