/*
 * Runs listening and outgoing WebSockets as coroutines on the single-threaded Asio context inside
 * Impl, which exists from the first Listen or Connect until Stop. An accepted socket goes through
 * ServeAccepted, which answers HTTP until an upgrade request arrives, and then through Upgrade; an
 * outgoing socket goes through ConnectOut. Both paths end in Opened and then Receive, whose loop
 * hands binary messages to OnMessage and finishes in Disconnected. Nothing runs outside Poll, so
 * every owner notification happens on the polling thread. Stop is deferred while a poll is on the
 * stack, because destroying Impl there would free the context that poll_one is running.
 */
#include "Web/WebConnection.h"

#include "DocumentRoot.h"
#include "HttpSession.h"
#include "Listener.h"
#include "WebSocketPeer.h"
#include "WebSocketUrl.h"

#include "Engine/Log.h"
#include "Multiplayer/Transport/Packet.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::ip::tcp;

namespace
{

// Caps handed to CConnectionLimits in Impl: sixteen connections per remote address and 512
// overall. Outgoing connections made by Connect take no slot.
constexpr size_t MAX_CONNECTIONS_PER_ADDRESS = 16;
constexpr size_t MAX_CONNECTIONS = 512;
// Handlers run by one poll at most, so that a busy peer cannot stretch a pulse.
constexpr int MAX_HANDLERS_PER_POLL = 256;
constexpr std::chrono::seconds CONNECT_TIMEOUT{15};
// Handshakes must complete within this time; a quiet connection is pinged after
// half the idle time and closed when the other side stays silent for all of it.
constexpr websocket::stream_base::timeout SOCKET_TIMEOUTS{std::chrono::seconds(15), std::chrono::seconds(60), true};

// Whether the upgrade request's Sec-WebSocket-Protocol list names the subprotocol.
bool OffersSubprotocol(const HttpRequest& request, std::string_view subprotocol)
{
    std::string_view offered = request[http::field::sec_websocket_protocol];
    // Example: with "chat , rcon" and subprotocol "rcon", the first item "chat " trims to "chat",
    // and the rest " rcon" trims to "rcon", which matches. An absent header gives an empty view,
    // so the result is false.
    while (!offered.empty())
    {
        size_t comma = offered.find(',');
        std::string_view item = offered.substr(0, comma);
        offered = comma == std::string_view::npos ? std::string_view() : offered.substr(comma + 1);
        // When the item is all blanks, find_first_not_of gives npos, so min clamps it to the size
        // and the whole item is dropped.
        item.remove_prefix(std::min(item.find_first_not_of(" \t"), item.size()));
        // On an empty item, find_last_not_of gives npos, and npos + 1 wraps to 0, so the item
        // stays empty.
        item = item.substr(0, item.find_last_not_of(" \t") + 1);
        if (item == subprotocol)
            return true;
    }
    return false;
}

void ConfigureSocket(CWebSocketPeer::Socket& socket)
{
    // Accepted and outgoing sockets get the same handshake and idle timeouts and the same message
    // cap. A larger incoming message fails the read and so ends the connection.
    socket.set_option(SOCKET_TIMEOUTS);
    socket.read_message_max(WEBSOCKET_MESSAGE_LIMIT);
}

} // namespace

// Declared so that the context goes after the peers (whose sockets it serves) and
// before the limits its connections give back their slots to.
struct CWebConnection::Impl
{
    explicit Impl(CWebConnection& owner) : owner(owner) {}

    CWebConnection& owner;
    CConnectionLimits limits{MAX_CONNECTIONS_PER_ADDRESS, MAX_CONNECTIONS};
    std::filesystem::path documentRoot;
    std::string subprotocol;
    asio::io_context context{1};
    tcp::acceptor acceptor{context};
    // Accepted peers join only after their handshake, while outgoing ones join from Connect on, so
    // Send and SendToAll can queue to them before Open. Disconnected removes them.
    std::vector<std::shared_ptr<CWebSocketPeer>> peers;

    // Detached, so the coroutine's result or exception is dropped. A coroutine still suspended
    // when Impl goes is destroyed with the context, which is why Stop gives no notifications.
    void Spawn(asio::awaitable<void> work) { asio::co_spawn(context, std::move(work), asio::detached); }

    // A listened connection: plain HTTP requests are answered from the document
    // root until one asks for the WebSocket upgrade.
    asio::awaitable<void> ServeAccepted(tcp::socket socket, std::unique_ptr<CConnectionSlot> pSlot)
    {
        // pSlot stays in this coroutine's frame, so the connection keeps its slot until the
        // coroutine returns. For an upgrade, that is after the whole WebSocket has ended in
        // Receive.
        beast::tcp_stream stream(std::move(socket));
        // The buffer is kept across requests, so bytes read past one request stay for the next.
        beast::flat_buffer buffer(HTTP_HEADER_LIMIT);
        for (;;)
        {
            // A fresh parser is made per request because a beast parser holds a single message.
            HttpRequestParser parser;
            if (!co_await ReadHttpRequest(stream, buffer, parser))
                break;
            if (websocket::is_upgrade(parser.get()))
            {
                // The stream moves into Upgrade, so this coroutine returns without calling
                // CloseHttpConnection on it.
                co_await Upgrade(std::move(stream), parser.release());
                co_return;
            }
            if (!co_await AnswerHttpRequest(stream, parser.get(), documentRoot))
                break;
        }
        CloseHttpConnection(stream);
    }

    asio::awaitable<void> Upgrade(beast::tcp_stream stream, HttpRequest request)
    {
        beast::error_code error;
        // With no subprotocol configured, every upgrade is accepted. Otherwise, a request that
        // does not offer it gets a 400 with Connection: close instead of a handshake, and any
        // write error is ignored because the connection is closed either way.
        if (!subprotocol.empty() && !OffersSubprotocol(request, subprotocol))
        {
            http::response<http::string_body> refusal{http::status::bad_request, request.version()};
            refusal.set(http::field::connection, "close");
            refusal.body() = "Unsupported WebSocket subprotocol\n";
            refusal.prepare_payload();
            co_await http::async_write(stream, refusal, asio::redirect_error(asio::use_awaitable, error));
            CloseHttpConnection(stream);
            co_return;
        }
        // The tcp_stream deadline used for HTTP is cleared because the WebSocket timeouts set by
        // ConfigureSocket take over from here.
        stream.expires_never();
        // The error overload keeps a socket reset meanwhile from throwing. The address is read
        // before the stream moves into the peer.
        asio::ip::address address = stream.socket().remote_endpoint(error).address();
        auto pPeer = std::make_shared<CWebSocketPeer>(std::move(stream));
        pPeer->SetRemote(address);
        ConfigureSocket(pPeer->GetSocket());
        // The decorator echoes the required subprotocol in the handshake response; the check above
        // already made sure the client offered it.
        pPeer->GetSocket().set_option(websocket::stream_base::decorator(
            [this](websocket::response_type& response)
            {
                if (!subprotocol.empty())
                    response.set(http::field::sec_websocket_protocol, subprotocol);
            }));
        // After a failed handshake the peer was never added to peers or reported, so the coroutine
        // just ends and the peer goes with its last reference.
        co_await pPeer->GetSocket().async_accept(request, asio::redirect_error(asio::use_awaitable, error));
        if (error)
            co_return;
        // The peer joins peers only now, so SendToAll never reaches an incoming socket that has
        // not finished its handshake.
        peers.push_back(pPeer);
        Opened(pPeer);
        co_await Receive(pPeer);
    }

    asio::awaitable<void> ConnectOut(std::shared_ptr<CWebSocketPeer> pPeer, SWebSocketUrl url, std::string offered,
                                     HeaderLines headers)
    {
        beast::error_code error;
        tcp::resolver resolver(context);
        auto endpoints =
            co_await resolver.async_resolve(url.host, url.port, asio::redirect_error(asio::use_awaitable, error));
        beast::tcp_stream& stream = beast::get_lowest_layer(pPeer->GetSocket());
        // The owner may call Close while the name resolves. IsClosed is checked before each step,
        // so a closed peer goes straight to Disconnected.
        if (!error && !pPeer->IsClosed())
        {
            stream.expires_after(CONNECT_TIMEOUT);
            tcp::endpoint remote =
                co_await stream.async_connect(endpoints, asio::redirect_error(asio::use_awaitable, error));
            pPeer->SetRemote(remote.address());
        }
        if (!error && !pPeer->IsClosed())
        {
            // As for accepted sockets, the connect deadline gives way to the WebSocket timeouts
            // for the handshake and everything after it.
            stream.expires_never();
            ConfigureSocket(pPeer->GetSocket());
            // The decorator keeps copies of the offered subprotocol and the extra headers, and
            // sets them on the handshake request.
            pPeer->GetSocket().set_option(websocket::stream_base::decorator(
                [offered, headers](websocket::request_type& request)
                {
                    for (const auto& [name, value] : headers)
                        request.set(name, value);
                    if (!offered.empty())
                        request.set(http::field::sec_websocket_protocol, offered);
                }));
            co_await pPeer->GetSocket().async_handshake(url.hostHeader, url.target,
                                                        asio::redirect_error(asio::use_awaitable, error));
        }
        // A failed resolve, connect or handshake, or a Close during any of them, is reported as
        // OnDisconnected with no OnConnected before it. This is how the owner learns that Connect
        // did not work out.
        if (error || pPeer->IsClosed())
        {
            Disconnected(pPeer);
            co_return;
        }
        Opened(pPeer);
        co_await Receive(pPeer);
    }

    void Opened(const std::shared_ptr<CWebSocketPeer>& pPeer)
    {
        // Open runs before the notification so messages queued since Connect start going out, and
        // a Send made inside OnConnected is queued behind them.
        pPeer->Open();
        owner.OnConnected(*pPeer);
    }

    // Hands every binary message to the owner until the connection ends.
    asio::awaitable<void> Receive(std::shared_ptr<CWebSocketPeer> pPeer)
    {
        beast::flat_buffer buffer;
        for (;;)
        {
            beast::error_code error;
            // The read fails on a remote close, a timeout, a message over the limit, or after
            // Close shut the socket. Each of these ends the loop in Disconnected.
            co_await pPeer->GetSocket().async_read(buffer, asio::redirect_error(asio::use_awaitable, error));
            if (error)
                break;
            // Text messages are read and thrown away.
            if (pPeer->GetSocket().got_binary())
            {
                auto data = buffer.cdata();
                owner.OnMessage(*pPeer, {static_cast<const uint8_t*>(data.data()), data.size()});
            }
            // The whole message is consumed so the next read starts on an empty buffer. The span
            // given to OnMessage is valid only until this point.
            buffer.consume(buffer.size());
        }
        Disconnected(pPeer);
    }

    void Disconnected(const std::shared_ptr<CWebSocketPeer>& pPeer)
    {
        // The peer is erased first, so a SendToAll from OnDisconnected no longer reaches it. Close
        // does nothing if the peer is already closed. pPeer keeps the peer alive through the
        // notification.
        std::erase(peers, pPeer);
        pPeer->Close();
        owner.OnDisconnected(*pPeer);
    }
};

CWebConnection::CWebConnection() = default;

CWebConnection::~CWebConnection()
{
    // Clearing m_bPolling makes Stop release Impl now rather than defer it to the end of a poll.
    m_bPolling = false;
    Stop();
}

bool CWebConnection::Listen(uint16_t port, const std::string& subprotocol)
{
    // An existing Impl is kept, so Listen after Connect shares its context and peers.
    if (!m_pImpl)
        m_pImpl = std::make_unique<Impl>(*this);
    Impl& impl = *m_pImpl;
    boost::system::error_code error = OpenListener(impl.acceptor, tcp::endpoint(asio::ip::address_v4::any(), port));
    if (error)
    {
        Tessel3D::LogError("Cannot listen for WebSocket connections on port %hu: %s", port, error.message().c_str());
        // Stop drops the whole Impl, including any outgoing connections made through Connect, or
        // marks it for the end of the running poll.
        Stop();
        return false;
    }
    impl.documentRoot = GetWorkingDocumentRoot();
    impl.subprotocol = subprotocol;
    // The accept loop and each accepted connection run as separate coroutines. Capturing impl by
    // reference holds because those coroutines are destroyed with the context inside it.
    impl.Spawn(AcceptConnections(impl.acceptor, impl.limits,
                                 [&impl](tcp::socket socket, std::unique_ptr<CConnectionSlot> pSlot)
                                 { impl.Spawn(impl.ServeAccepted(std::move(socket), std::move(pSlot))); }));
    return true;
}

bool CWebConnection::Connect(const std::string& url, const std::string& subprotocol, const std::string& extraHeaders)
{
    std::optional<SWebSocketUrl> parsedUrl = ParseWebSocketUrl(url);
    std::optional<HeaderLines> headers = ParseHeaderLines(extraHeaders);
    // Everything is checked before Impl exists, so a false return starts nothing. CR or LF in the
    // subprotocol is refused because the subprotocol goes as it is into a handshake header.
    if (!parsedUrl || !headers || subprotocol.find_first_of("\r\n") != std::string::npos)
        return false;
    if (!m_pImpl)
        m_pImpl = std::make_unique<Impl>(*this);
    Impl& impl = *m_pImpl;
    // The peer starts on an unconnected socket of the context and joins peers at once, so Send can
    // queue to it before the handshake.
    auto pPeer = std::make_shared<CWebSocketPeer>(impl.context);
    impl.peers.push_back(pPeer);
    impl.Spawn(impl.ConnectOut(pPeer, std::move(*parsedUrl), subprotocol, std::move(*headers)));
    return true;
}

bool CWebConnection::Send(CWebPeer& peer, std::span<const uint8_t> bytes)
{
    // The cast relies on the peers this class hands to its owner being CWebSocketPeer objects.
    return m_pImpl && static_cast<CWebSocketPeer&>(peer).Queue(bytes);
}

bool CWebConnection::SendToAll(std::span<const uint8_t> bytes)
{
    if (!m_pImpl)
        return false;
    // A peer that cannot take the message closes, which changes nothing here yet.
    for (const std::shared_ptr<CWebSocketPeer>& pPeer : m_pImpl->peers)
        pPeer->Queue(bytes);
    return true;
}

void CWebConnection::Close(CWebPeer& peer)
{
    static_cast<CWebSocketPeer&>(peer).Close();
}

void CWebConnection::Poll()
{
    if (!m_pImpl)
        return;
    m_bPolling = true;
    asio::io_context& context = m_pImpl->context;
    // A context that ran out of work stays stopped until restart, which would otherwise leave
    // later polls running nothing.
    context.restart();
    // Each poll_one runs at most one ready handler. The loop ends after 256 handlers, when nothing
    // is ready, or once a notification has asked for Stop, so no further handler runs on a context
    // that is about to be destroyed.
    for (int handlers = 0; handlers < MAX_HANDLERS_PER_POLL && !m_bStopDeferred && context.poll_one(); ++handlers)
    {
    }
    m_bPolling = false;
    // The deferred Stop runs here, after m_bPolling has been cleared, so it now destroys Impl.
    if (m_bStopDeferred)
        Stop();
}

void CWebConnection::Stop()
{
    if (m_bPolling)
    {
        m_bStopDeferred = true;
        return;
    }
    m_bStopDeferred = false;
    // Destroying Impl destroys peers, acceptor, context and limits in that order. Suspended
    // coroutines are dropped with the context without any notification.
    m_pImpl.reset();
}

uint16_t CWebConnection::GetPort() const
{
    boost::system::error_code error;
    // The error overload yields a default endpoint, whose port is 0, instead of throwing.
    return m_pImpl && m_pImpl->acceptor.is_open() ? m_pImpl->acceptor.local_endpoint(error).port() : 0;
}

void CWebConnection::OnMessage(CWebPeer& peer, std::span<const uint8_t> bytes)
{
    // An empty message, or one without the marker byte, is ignored. A message too short for the
    // two u32 values fails ReadValue and is ignored too.
    if (bytes.empty() || bytes[0] != FRAME_MARKER)
        return;
    // The stream starts after the marker, so OnPacket receives it positioned just past the message
    // id. For example, a 9-byte message holds the marker, signature and id with an empty payload.
    Tessel3D::CMemoryStream stream(bytes.data() + 1, bytes.size() - 1);
    uint32_t signature = 0;
    uint32_t messageId = 0;
    if (Tessel3D::ReadValue(&stream, signature) && signature == Tessel3D::Packet::SIGNATURE &&
        Tessel3D::ReadValue(&stream, messageId))
        OnPacket(peer, messageId, stream);
}
