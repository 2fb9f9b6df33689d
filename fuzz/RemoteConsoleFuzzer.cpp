// Splits the input into WebSocket message bodies (a length byte before each) and
// hands them to a remote console that has not opened a port, from one connection.
// Without a password record every login fails at once, so the fuzzer reaches the
// framing, the message readers and the refusals at full speed.

#include "RemoteConsole/RConServer.h"

#include "Engine/Assert.h"
#include "Engine/FileSystem.h"
#include "Scripting/Resources/ResourceMgr.h"

#include <cstddef>
#include <cstdint>

using namespace Tessel3D;

namespace
{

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
    CFuzzConsole console(manager.GetCommands(), std::nullopt);
    CFuzzPeer peer;
    console.OnConnected(peer);
    while (size > 0)
    {
        size_t length = std::min<size_t>(pData[0], size - 1);
        console.OnMessage(peer, {pData + 1, length});
        pData += 1 + length;
        size -= 1 + length;
    }
    console.Service();
    console.OnDisconnected(peer);
    return 0;
}
