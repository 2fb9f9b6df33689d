// What a stranger sends on the remote console port once the upgrade is done: the
// input is the client's WebSocket frames, read by the same frame parser with the
// same message limit as a real connection, and every binary message goes to a
// remote console that has not opened a port, from one connection. Without a
// password record every login fails at once, so the fuzzer reaches the framing,
// the message readers and the refusals at full speed.

#include "RemoteConsole/RConServer.h"
#include "WebSocketPeer.h"

#include "Engine/Assert.h"
#include "Engine/FileSystem.h"
#include "Scripting/Resources/ResourceMgr.h"

#include <boost/asio/io_context.hpp>
#include <boost/beast/_experimental/test/stream.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace Tessel3D;
namespace beast = boost::beast;

namespace
{

constexpr std::string_view UPGRADE_REQUEST = "GET / HTTP/1.1\r\n"
                                             "Host: 127.0.0.1\r\n"
                                             "Upgrade: websocket\r\n"
                                             "Connection: Upgrade\r\n"
                                             "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                             "Sec-WebSocket-Version: 13\r\n\r\n";

class CFuzzPeer final : public CWebPeer
{
public:
    uint32_t GetAddress() const override { return 0x7F000001; }
    const std::string& GetAddressText() const override { return m_Text; }

private:
    std::string m_Text = "127.0.0.1";
};

class CFuzzConsole final : public CRConServer
{
public:
    using CRConServer::CRConServer;
    using CRConServer::OnConnected;
    using CRConServer::OnDisconnected;
    using CRConServer::OnMessage;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    SetAssertionReportEnabled(false);
    static CFileSystem fileSystem;
    static CResourceMgr manager(&fileSystem, false);

    boost::asio::io_context context;
    beast::test::stream client(context);
    beast::websocket::stream<beast::test::stream> socket(context);
    socket.next_layer().connect(client);
    socket.next_layer().append(UPGRADE_REQUEST);
    socket.next_layer().append({reinterpret_cast<const char*>(pData), size});
    // The server reads to the end of the input, then sees the connection end.
    socket.next_layer().close_remote();
    socket.read_message_max(WEBSOCKET_MESSAGE_LIMIT);
    beast::error_code error;
    socket.accept(error);
    if (error)
        return 0;

    CFuzzConsole console(manager.GetCommands(), std::nullopt);
    CFuzzPeer peer;
    console.OnConnected(peer);
    beast::flat_buffer buffer;
    for (;;)
    {
        socket.read(buffer, error);
        if (error)
            break;
        if (socket.got_binary())
            console.OnMessage(peer, {static_cast<const uint8_t*>(buffer.cdata().data()), buffer.size()});
        buffer.consume(buffer.size());
    }
    console.Service();
    console.OnDisconnected(peer);
    return 0;
}
