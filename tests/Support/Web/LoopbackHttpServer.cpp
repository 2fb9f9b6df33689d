/*
 * Serves HTTP, or HTTPS with a freshly made self-signed certificate, on a loopback port chosen by
 * the system, driven by one io_context on a thread of its own. An accept loop spawns one detached
 * coroutine per connection; each optionally does the TLS handshake, reads one request, waits for
 * Release when the target is "/held", then writes the answer Answer builds. Release posts to the
 * server thread, which alone reads and writes the release flag and the list of waiting timers. The
 * destructor stops the context and joins the thread before Impl and its sockets go away.
 */
#include "TestSupport/LoopbackHttpServer.h"

// Asio of Boost 1.74 uses std::exchange without including its header.
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace asio = boost::asio;
namespace http = boost::beast::http;
using asio::ip::tcp;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

namespace
{

// A new key and a certificate for "127.0.0.1" signed by that key itself.
void UseSelfSignedCertificate(asio::ssl::context& tls)
{
    // Generates an EC key on the P-256 curve; the same key both goes into the certificate and
    // signs it.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pKey(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> pCertificate(X509_new(), X509_free);
    X509* pX509 = pCertificate.get();
    // The version field counts from zero, so 2 marks an X.509 v3 certificate.
    X509_set_version(pX509, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(pX509), 1);
    // Backdated one hour so a client whose clock runs slightly behind still sees the certificate
    // as valid, and valid for one day from now.
    X509_gmtime_adj(X509_getm_notBefore(pX509), -3600);
    X509_gmtime_adj(X509_getm_notAfter(pX509), 24 * 3600);
    X509_set_pubkey(pX509, pKey.get());
    X509_NAME* pName = X509_get_subject_name(pX509);
    X509_NAME_add_entry_by_txt(pName, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // Issuer set equal to subject makes the certificate self-issued, matching the signature by its
    // own key below.
    X509_set_issuer_name(pX509, pName);
    X509_sign(pX509, pKey.get(), EVP_sha256());
    SSL_CTX_use_certificate(tls.native_handle(), pX509);
    SSL_CTX_use_PrivateKey(tls.native_handle(), pKey.get());
}

Response Answer(const Request& request)
{
    const std::string_view target = request.target();
    Response response(http::status::ok, request.version());
    // Every connection carries one request, so the answer tells the client not to reuse it.
    response.keep_alive(false);
    if (target == "/hello")
        response.body() = "hello world";
    else if (target == "/echo")
        response.body() = std::string(request.method_string()) + " " + request.body();
    else if (target == "/agent")
        response.body() = std::string(request[http::field::user_agent]);
    else if (target == "/held")
        response.body() = "released";
    else if (target == "/loop" || target.starts_with("/redirect?"))
    {
        response.result(http::status::found);
        // "/loop" points back at itself; otherwise everything after '?' becomes the location, so
        // "/redirect?/hello" sends the client to "/hello".
        response.set(http::field::location, target == "/loop" ? target : target.substr(target.find('?') + 1));
    }
    else
    {
        response.result(http::status::not_found);
        response.body() = "not found";
    }
    // Sets Content-Length from the body that was chosen, including on the 302 answers, whose body
    // is empty.
    response.prepare_payload();
    return response;
}

} // namespace

// The certificate outlives the connections that use it, the context its sockets.
struct CLoopbackHttpServer::Impl
{
    EScheme scheme;
    asio::ssl::context tls{asio::ssl::context::tls_server};
    asio::io_context context{1};
    // Port 0 lets the system choose a free port; GetPort reads back the one it picked.
    tcp::acceptor acceptor{context, tcp::endpoint(asio::ip::address_v4::loopback(), 0)};
    // Touched by the server's thread only.
    bool bReleased = false;
    // Points at timers that live in waiting coroutine frames; each coroutine removes its own entry
    // once its wait ends.
    std::vector<asio::steady_timer*> held;
    std::thread thread;

    asio::awaitable<void> WaitForRelease()
    {
        // Requests that arrive after Release skip the wait and are answered at once.
        if (bReleased)
            co_return;
        // An expiry at the largest time point never fires, so only a cancel from Release ends the
        // wait.
        asio::steady_timer timer(context, asio::steady_timer::time_point::max());
        held.push_back(&timer);
        boost::system::error_code cancelled;
        // redirect_error stores the cancellation in an error code so that it does not throw and
        // end the exchange.
        co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, cancelled));
        std::erase(held, &timer);
    }

    template <class Stream> asio::awaitable<void> Exchange(Stream& stream)
    {
        boost::beast::flat_buffer buffer;
        Request request;
        co_await http::async_read(stream, buffer, request, asio::use_awaitable);
        if (request.target() == "/held")
            co_await WaitForRelease();
        Response response = Answer(request);
        co_await http::async_write(stream, response, asio::use_awaitable);
    }

    // A failed exchange (the client went away, refused the certificate) ends the
    // coroutine by its exception, which the detached spawn drops.
    asio::awaitable<void> Serve(tcp::socket socket)
    {
        // Plain HTTP reads and writes the raw socket; HTTPS first wraps it in a TLS stream and
        // finishes the handshake.
        if (scheme == EScheme::Http)
        {
            co_await Exchange(socket);
            co_return;
        }
        asio::ssl::stream<tcp::socket> stream(std::move(socket), tls);
        co_await stream.async_handshake(asio::ssl::stream_base::server, asio::use_awaitable);
        co_await Exchange(stream);
    }

    asio::awaitable<void> Accept()
    {
        for (;;)
        {
            tcp::socket socket = co_await acceptor.async_accept(asio::use_awaitable);
            // Detached spawning lets the loop go straight back to accepting, so a held request
            // does not block later connections.
            asio::co_spawn(context, Serve(std::move(socket)), asio::detached);
        }
    }
};

CLoopbackHttpServer::CLoopbackHttpServer(EScheme scheme) : m_pImpl(std::make_unique<Impl>())
{
    m_pImpl->scheme = scheme;
    if (scheme == EScheme::Https)
        UseSelfSignedCertificate(m_pImpl->tls);
    // The accept coroutine is queued before the thread starts, so run() has work waiting and does
    // not return immediately.
    asio::co_spawn(m_pImpl->context, m_pImpl->Accept(), asio::detached);
    m_pImpl->thread = std::thread([this] { m_pImpl->context.run(); });
}

CLoopbackHttpServer::~CLoopbackHttpServer()
{
    // Stopping the context abandons accepts and exchanges still pending; joining then ensures the
    // thread no longer touches Impl when it is freed.
    m_pImpl->context.stop();
    m_pImpl->thread.join();
}

uint16_t CLoopbackHttpServer::GetPort() const
{
    return m_pImpl->acceptor.local_endpoint().port();
}

std::string CLoopbackHttpServer::Url(std::string_view path) const
{
    const char* prefix = m_pImpl->scheme == EScheme::Https ? "https://127.0.0.1:" : "http://127.0.0.1:";
    return prefix + std::to_string(GetPort()) + std::string(path);
}

void CLoopbackHttpServer::Release()
{
    // Only the raw Impl pointer is captured; the handler runs on the server thread, the only
    // thread that reads bReleased and held.
    asio::post(m_pImpl->context,
               [pImpl = m_pImpl.get()]
               {
                   pImpl->bReleased = true;
                   for (asio::steady_timer* pTimer : pImpl->held)
                       pTimer->cancel();
               });
}
