#pragma once
// A game server over a recording transport for the tests of the world's part and
// messages: clients join through the real handshake, elements are made by the
// element factory and given a syncer and the clients that have them. On request a
// Lua resource prints every game event it sees as one line ("OnPedJump #3",
// clients by name); it refuses passenger entries and session requests of episode 9.

#include "Game/RivoClient.h"
#include "Game/RivoServer.h"
#include "World/Entities/ElementFactory.h"
#include "World/Entities/EntityTestWorld.h"

#include "Engine/FileSystem.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "TestSupport/FileTestSupport.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RecordingNetServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

// Bytes of a text, without terminator.
inline Bytes Text(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

class CWorldServer
{
public:
    static constexpr const char* WATCH_SCRIPT = R"(
local function name(value)
    local found, id = pcall(function() return value.id end)
    return found and id and ("#" .. id) or value.name
end
local function watch(event, cancel)
    addEventHandler(event, function(event, ...)
        local line, arguments = event.name, table.pack(...)
        for i = 1, arguments.n do
            local value = arguments[i]
            line = line .. " " .. (type(value) == "userdata" and name(value) or tostring(value))
        end
        print(line)
        if cancel and cancel(...) then event:preventDefault() end
    end)
end
watch("OnPedEnterVehicle", function(ped, vehicle, driver) return driver == 0 end)
watch("OnPedExitVehicle")
watch("OnPedWasted")
watch("OnPedFall")
watch("OnPedJump")
watch("OnPedCrouch")
watch("OnPedUncrouch")
watch("OnPickupCollected")
watch("OnRequestSession", function(client, episode) return episode == 9 end)
watch("OnAddFourNetworkEvent")
)";

    CWorldServer()
    {
        // The first game's colour table, which its configuration needs.
        m_Directory.Write("vehiclecolours.conf", "");
        m_Directory.Write("resources/watch/meta.xml",
                          R"(<meta><script src="server.lua" type="server" language="lua"/></meta>)");
        m_Directory.Write("resources/watch/server.lua", WATCH_SCRIPT);
        m_FileSystem.AddDirectoryMount(m_Directory.path.string());
        auto pTransport = std::make_unique<CRecordingNetServer>();
        m_pTransport = pTransport.get();
        m_Server.GetNetwork().ReplaceTransport(std::move(pTransport));
    }

    // Starts the resource that prints the game events.
    void WatchEvents()
    {
        CServerResourceMgr& resources = m_Server.GetResourceMgr();
        resources.DefineClasses();
        resources.LoadAll(false);
        resources.FindResource("watch")->Start();
    }

    CRivoServerManager& Game() { return m_Server.GetGame().GetManager(); }
    Tessel3D::CNetObjectMgr& Elements() { return Game().m_NetObjects; }

    static Tessel3D::NetPeer PeerOf(int32_t index) { return FakePeer(index + 1); }

    // Admits the client and makes it ready; it takes the next slot.
    CRivoClient& Join(const std::string& nickname)
    {
        int32_t index = m_Server.GetNetwork().GetClients().FindFreeSlot();
        Tessel3D::NetPeer peer = PeerOf(index);
        m_pTransport->m_Addresses[peer] = {0x0100007F, static_cast<uint16_t>(4000 + index)};
        CWireBytes request;
        request.U32(Tessel3D::NETWORK_PROTOCOL_VERSION).U32(1).U32(0).U32(0).U32(0).U8(0);
        request.U16(static_cast<uint16_t>(nickname.size())).Append(Text(nickname)).U8(1);
        Receive(peer, Tessel3D::MSG_CONNECT_REQUEST, request);
        Receive(peer, Tessel3D::MSG_FILE_CHECK, CWireBytes().U32(0));
        Receive(peer, Tessel3D::MSG_CLIENT_READY, {});
        return static_cast<CRivoClient&>(*m_Server.GetNetwork().GetClients().Get(index));
    }

    void Receive(Tessel3D::NetPeer peer, uint32_t messageId, const Bytes& payload)
    {
        Tessel3D::Packet packet(messageId);
        packet.Write(payload.data(), payload.size());
        m_Server.GetNetwork().OnReceive(peer, packet.GetBuffer(), packet.GetSize());
    }
    void Receive(const Tessel3D::CNetMachine& sender, uint32_t messageId, const Bytes& payload)
    {
        Receive(sender.GetPeer(), messageId, payload);
    }

    // A registered element of the kind, synced by the syncer and created on the clients.
    template <class Kind>
    Kind& AddElement(uint32_t type, Tessel3D::CNetMachine* pSyncer,
                     std::initializer_list<const Tessel3D::CNetMachine*> createdOn)
    {
        Tessel3D::TRef<Tessel3D::CNetObject> pElement = CreateElement(Game(), type);
        EXPECT_TRUE(Elements().Register(pElement.Get()));
        pElement->SetSyncer(pSyncer, false);
        for (const Tessel3D::CNetMachine* pClient : createdOn)
            Elements().SetCreatedFor(pElement.Get(), pClient->GetIndex(), true);
        return static_cast<Kind&>(*pElement);
    }

    // Forgets what was sent and logged so far.
    void ClearRecords()
    {
        m_pTransport->m_Sends.clear();
        m_FirstNewLine = m_Log.Lines().size();
    }
    // The lines logged since ClearRecords that are game events.
    std::vector<std::string> NewEventLines() const
    {
        std::vector<std::string> lines;
        for (size_t i = m_FirstNewLine; i < m_Log.Lines().size(); ++i)
        {
            if (m_Log.Lines()[i].starts_with("On"))
                lines.push_back(m_Log.Lines()[i]);
        }
        return lines;
    }

    FileTest::TempDirectory m_Directory;
    Tessel3D::CFileSystem m_FileSystem;
    CLogCapture m_Log;
    CRivoServer m_Server{m_FileSystem};
    CRecordingNetServer* m_pTransport;
    size_t m_FirstNewLine = 0;
};
