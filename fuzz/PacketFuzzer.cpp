// The game server's packet processor fed arbitrary messages from eight peers over a
// transport without sockets. The first input byte admits that many peers (its low
// three bits) through the real handshake (connect request, file-check reply,
// ready), so the messages after it reach past the admission gate; its bit 3 lets
// clients create elements ("synclocalentities") and bit 4 turns on the fourth
// game's native multiplayer. With a peer admitted the world holds elements the
// world messages can name: the first peer syncs its player (id 1), a ped (2)
// sitting in a vehicle (3) and a pickup (4), which every admitted peer has. Each
// message is then: u8 peer, u8 message (an index into the ids clients send, any
// other value as the id itself, 0xFF a disconnection of the peer), u8 length and
// the payload. A Lua resource answers network events, so message 10 runs scripts.
// One server serves every input: after each input it disconnects every peer and
// destroys every element, so the next input meets the server as it was built.

#include "Game/RivoServer.h"
#include "World/Entities/ElementFactory.h"
#include "World/Entities/ElementTypes.h"
#include "World/Entities/ServerPed.h"
#include "World/Entities/ServerVehicle.h"

#include "Engine/FileSystem.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "Multiplayer/Transport/Packet.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

using namespace Tessel3D;

namespace
{

constexpr size_t PEER_COUNT = 8;
constexpr uint8_t DISCONNECT = 0xFF;

NetPeer PeerOf(size_t number)
{
    return reinterpret_cast<NetPeer>((number + 1) * 16);
}

// Accepts every send; a disconnection the server asks for is reported back to
// it after the message that caused it, as the real transport would.
class CFuzzTransport final : public CNetServer
{
public:
    bool Start(uint16_t, std::string_view, bool) override { return true; }
    void Disconnect(NetPeer peer, uint32_t reason) override { m_Disconnects.push_back({peer, reason}); }
    void Process() override {}
    bool Send(NetPeer, CUnlimitedStream*, int, int, uint8_t) override { return true; }
    bool Broadcast(CUnlimitedStream*, int, int, uint8_t) override { return true; }
    bool Multicast(std::span<const NetPeer>, CUnlimitedStream*, int, int, uint8_t) override { return true; }
    bool GetPeerAddress(NetPeer peer, SNetAddress& address) override
    {
        address = {0x0100007F, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(peer))};
        return true;
    }
    uint32_t GetPing(NetPeer) override { return 0; }

    std::vector<std::pair<NetPeer, uint32_t>> m_Disconnects;
};

// A resource directory made once per process and removed at its exit: "echo"
// answers every "ping".
struct SResourceRoot
{
    SResourceRoot() : path(std::filesystem::temp_directory_path() / ("vortan-fuzz-packets-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(path / "resources" / "echo");
        std::ofstream(path / "resources" / "echo" / "meta.xml")
            << "<meta><script src=\"server.lua\" type=\"server\" language=\"lua\"/></meta>";
        std::ofstream(path / "resources" / "echo" / "server.lua")
            << "addNetworkHandler(\"ping\", function(client, ...) triggerNetworkEvent(\"pong\", client, ...) end)";
    }
    ~SResourceRoot()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    std::filesystem::path path;
};

std::string ResourceRoot()
{
    static const SResourceRoot root;
    return root.path.string();
}

class CPacketFeeder
{
public:
    CPacketFeeder()
    {
        m_FileSystem.AddDirectoryMount(ResourceRoot());
        auto pTransport = std::make_unique<CFuzzTransport>();
        m_pTransport = pTransport.get();
        m_Server.GetNetwork().ReplaceTransport(std::move(pTransport));
        CServerResourceMgr& resources = m_Server.GetResourceMgr();
        resources.DefineClasses();
        resources.LoadAll(false);
        if (CResource* pEcho = resources.FindResource("echo"))
            pEcho->Start();
    }

    void Receive(NetPeer peer, uint32_t messageId, const uint8_t* pPayload, size_t length)
    {
        Packet packet(messageId);
        packet.Write(pPayload, length);
        m_Server.GetNetwork().OnReceive(peer, packet.GetBuffer(), packet.GetSize());
        DeliverDisconnects();
    }

    void Disconnect(NetPeer peer)
    {
        m_Server.GetNetwork().OnDisconnect(peer, 0);
        DeliverDisconnects();
    }

    // Connect request with the nickname "p<number>", an empty file-check reply (no
    // files are checked) and ready.
    void Admit(size_t number)
    {
        CUnlimitedStream request;
        WriteValue(&request, uint32_t(29));
        for (uint32_t part : {1u, 0u, 0u, 0u})
            WriteValue(&request, part);
        WriteString(&request, "");
        std::string nickname = "p" + std::to_string(number);
        WriteValue(&request, static_cast<uint16_t>(nickname.size()));
        request.Write(nickname.data(), nickname.size());
        WriteValue(&request, uint8_t(1));
        Receive(PeerOf(number), MSG_CONNECT_REQUEST, request.GetBuffer(), request.GetSize());
        const uint8_t noFiles[4] = {};
        Receive(PeerOf(number), MSG_FILE_CHECK, noFiles, sizeof(noFiles));
        Receive(PeerOf(number), MSG_CLIENT_READY, nullptr, 0);
    }

    // The game's switches the first input byte sets.
    void Configure(uint8_t flags)
    {
        SRivoSettings& settings = m_Server.GetGame().GetManager().m_Settings;
        settings.syncLocalEntities = flags & 8;
        settings.fourNativeMultiplayer = flags & 16;
    }

    // The first peer's player, a ped in a vehicle and a pickup, synced by the first
    // peer and had by the admitted ones.
    void PlaceElements(size_t admitted)
    {
        CRivoServerManager& game = m_Server.GetGame().GetManager();
        CNetMachine* pSyncer = m_Server.GetNetwork().GetClients().Get(0);
        std::vector<TRef<CNetObject>> elements;
        for (uint32_t type : {ELEMENT_PLAYER, ELEMENT_PED, ELEMENT_VEHICLE, ELEMENT_PICKUP})
        {
            TRef<CNetObject> pElement = CreateElement(game, type);
            game.m_NetObjects.Register(pElement.Get());
            pElement->SetSyncer(pSyncer, false);
            for (size_t index = 0; index < admitted; ++index)
                game.m_NetObjects.SetCreatedFor(pElement.Get(), static_cast<int32_t>(index), true);
            elements.push_back(pElement);
        }
        pSyncer->SetPlayerElement(elements[0].Get());
        static_cast<CServerPed&>(*elements[1]).PutInVehicle(static_cast<CServerVehicle&>(*elements[2]), 0);
    }

    // Returns the server to its state after construction: disconnecting every peer an
    // input can use empties the client slots and forgets pending password checks,
    // every element left is destroyed (ids start from 1 again), and a full collection
    // finalises the clients and elements scripts still hold now rather than in a
    // later input. Anything left over would make findings depend on earlier inputs.
    void Reset()
    {
        for (size_t number = 0; number < PEER_COUNT; ++number)
            Disconnect(PeerOf(number));
        CNetObjectMgr& elements = m_Server.GetGame().GetManager().m_NetObjects;
        std::vector<CNetObject*> left = elements.GetElementsByType();
        std::vector<TRef<CNetObject>> held(left.begin(), left.end());
        for (const TRef<CNetObject>& pElement : held)
        {
            // A vehicle takes its peds along.
            if (pElement->IsRegistered())
                elements.Destroy(pElement.Get(), true, true);
        }
        held.clear();
        m_Server.GetResourceMgr().GetHost().CollectAllGarbage();
        const CClientTable::Slots& slots = m_Server.GetNetwork().GetClients().GetSlots();
        if (m_Server.GetPlayerCount() != 0 || elements.GetElementCount() != 0 ||
            !std::all_of(slots.begin(), slots.end(), [](const TRef<CNetMachine>& pClient) { return !pClient; }))
            __builtin_trap();
    }

private:
    void DeliverDisconnects()
    {
        while (!m_pTransport->m_Disconnects.empty())
        {
            auto [peer, reason] = m_pTransport->m_Disconnects.front();
            m_pTransport->m_Disconnects.erase(m_pTransport->m_Disconnects.begin());
            m_Server.GetNetwork().OnDisconnect(peer, reason);
        }
    }

    CFileSystem m_FileSystem;
    CRivoServer m_Server{m_FileSystem};
    CFuzzTransport* m_pTransport;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    if (size == 0)
        return 0;
    static CPacketFeeder feeder;
    feeder.Configure(pData[0]);
    size_t admitted = pData[0] & 7u;
    for (size_t number = 0; number < admitted; ++number)
        feeder.Admit(number);
    if (admitted > 0)
        feeder.PlaceElements(admitted);
    size_t offset = 1;
    while (offset + 3 <= size)
    {
        NetPeer peer = PeerOf(pData[offset] % PEER_COUNT);
        uint8_t message = pData[offset + 1];
        size_t length = std::min<size_t>(pData[offset + 2], size - offset - 3);
        const uint8_t* pPayload = pData + offset + 3;
        offset += 3 + length;
        if (message == DISCONNECT)
            feeder.Disconnect(peer);
        else
            feeder.Receive(peer, message < std::size(CLIENT_MESSAGE_IDS) ? CLIENT_MESSAGE_IDS[message] : message,
                           pPayload, length);
    }
    feeder.Reset();
    return 0;
}
