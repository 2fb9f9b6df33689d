#pragma once
// A game world for the element kinds: scripting with its resources, the element
// manager over a recording transport, a client table, the server settings and the
// game manager, plus a builder for the wire bytes the kinds are expected to write.

#include "Game/RivoClient.h"
#include "Game/RivoServerManager.h"
#include "ServerSettings.h"
#include "World/Entities/ElementFactory.h"
#include "World/Entities/ElementTypes.h"
#include "World/Entities/ServerBlip.h"
#include "World/Entities/ServerPlayer.h"
#include "World/Entities/ServerTrain.h"

#include "Engine/FileSystem.h"
#include "Engine/ScriptingHost.h"
#include "Multiplayer/NetMachines/ClientTable.h"
#include "Multiplayer/NetObjects/NetObjectMgr.h"
#include "Scripting/Resources/ResourceMgr.h"
#include "TestSupport/RecordingNetServer.h"
#include "TestSupport/WireBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using Bytes = std::vector<uint8_t>;

// The element's own create data of a fresh element: no syncer, no parent,
// dimension 0, no name, no data.
inline CWireBytes ElementCreate()
{
    CWireBytes bytes;
    bytes.I32(-1).I32(-1).I32(0).U8(0).U16(0);
    return bytes;
}

class CEntityTestWorld
{
public:
    explicit CEntityTestWorld(uint32_t gameId = 1)
    {
        m_Settings.gameId = gameId;
        m_NetObjects.SetTransport(&m_Transport);
        m_NetObjects.SetClientTable(&m_Clients);
    }
    // The elements go while the world they live in is whole.
    ~CEntityTestWorld()
    {
        std::vector<Tessel3D::TRef<Tessel3D::CNetObject>> elements;
        for (Tessel3D::CNetObject* pElement : m_NetObjects.GetElementsByType())
            elements.emplace_back(pElement);
        for (const Tessel3D::TRef<Tessel3D::CNetObject>& pElement : elements)
        {
            if (pElement->IsRegistered())
                m_NetObjects.Destroy(pElement.Get(), false, true);
        }
    }
    CEntityTestWorld(const CEntityTestWorld&) = delete;
    CEntityTestWorld& operator=(const CEntityTestWorld&) = delete;

    template <class TKind> Tessel3D::TRef<TKind> Create(uint32_t typeId)
    {
        Tessel3D::TRef<Tessel3D::CNetObject> pElement = CreateElement(m_Game, typeId);
        auto* pKind = dynamic_cast<TKind*>(pElement.Get());
        EXPECT_TRUE(pKind) << typeId;
        return Tessel3D::TRef<TKind>(pKind);
    }
    // Created, placed and registered.
    template <class TKind> Tessel3D::TRef<TKind> Add(uint32_t typeId, const Tessel3D::Vector3D& position = {})
    {
        Tessel3D::TRef<TKind> pElement = Create<TKind>(typeId);
        EXPECT_TRUE(pElement->SetPosition(position));
        EXPECT_TRUE(m_NetObjects.Register(pElement.Get()));
        return pElement;
    }

    // A joined client in the slot whose player element stands at the origin.
    CRivoClient* AddClient(int32_t index)
    {
        auto pClient = Tessel3D::MakeRef<CRivoClient>(&m_NetObjects);
        pClient->SetIndex(index);
        pClient->SetName("Player" + std::to_string(index));
        pClient->SetGame("rivo:one", 1);
        pClient->SetPeer(FakePeer(index + 1), Tessel3D::SNetAddress{0x0100007F, 5000});
        pClient->SetJoined(true);
        m_Clients.Set(index, pClient.Get());
        Tessel3D::TRef<CServerPlayer> pPlayer = Add<CServerPlayer>(ELEMENT_PLAYER);
        pClient->SetPlayerElement(pPlayer.Get());
        return pClient.Get();
    }
    // The client receives the element now.
    void StreamIn(Tessel3D::CNetObject& element, Tessel3D::CNetMachine& client)
    {
        m_NetObjects.SendCreatePacket(&client, &element);
        EXPECT_TRUE(element.IsCreatedFor(&client));
    }
    // The payloads sent with the id since the last call, then forgets every send.
    std::vector<Bytes> TakeSent(uint32_t messageId)
    {
        std::vector<Bytes> payloads = m_Transport.PayloadsOf(messageId);
        m_Transport.m_Sends.clear();
        return payloads;
    }

    static Bytes CreateData(Tessel3D::CNetObject& element)
    {
        Tessel3D::CUnlimitedStream stream;
        EXPECT_TRUE(element.WriteCreateData(&stream));
        return Bytes(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
    }
    static Bytes SyncData(Tessel3D::CNetObject& element)
    {
        Tessel3D::CUnlimitedStream stream;
        EXPECT_TRUE(element.WriteSyncData(&stream));
        return Bytes(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
    }
    // Reads the bytes; true when they read and were consumed exactly.
    static bool ReadCreateData(Tessel3D::CNetObject& element, const Bytes& bytes)
    {
        Tessel3D::CMemoryStream stream(bytes.data(), bytes.size());
        return element.ReadCreateData(&stream) && stream.Tell() == bytes.size();
    }
    static bool ReadSyncData(Tessel3D::CNetObject& element, const Bytes& bytes)
    {
        Tessel3D::CMemoryStream stream(bytes.data(), bytes.size());
        return element.ReadSyncData(&stream) && stream.Tell() == bytes.size();
    }

    Tessel3D::CFileSystem m_FileSystem;
    // Scripting: the host, its registries and resources that create elements.
    Tessel3D::CResourceMgr m_Resources{&m_FileSystem, true};
    Tessel3D::CScriptingHost& m_Host = m_Resources.GetHost();
    Tessel3D::CNetObjectMgr m_NetObjects{m_Host, m_Resources.GetEvents(), true};
    CRecordingNetServer m_Transport;
    Tessel3D::CClientTable m_Clients;
    SServerSettings m_Settings;
    CRivoServerManager m_Game{m_NetObjects, m_Clients, m_Settings};
};

// A client whose player, a vehicle and a ped near it are all created on the client.
class EntitySceneTest : public testing::Test
{
protected:
    EntitySceneTest()
    {
        m_pClient = m_World.AddClient(0);
        m_pPlayer = static_cast<CServerPlayer*>(m_pClient->GetPlayerElement());
        m_World.StreamIn(*m_pPlayer, *m_pClient);
        m_World.StreamIn(*m_pVehicle, *m_pClient);
        m_World.StreamIn(*m_pPed, *m_pClient);
        m_World.m_Transport.m_Sends.clear();
    }

    CEntityTestWorld m_World;
    CRivoClient* m_pClient;
    CServerPlayer* m_pPlayer;
    Tessel3D::TRef<CServerVehicle> m_pVehicle = m_World.Add<CServerVehicle>(ELEMENT_VEHICLE, {1, 0, 0});
    Tessel3D::TRef<CServerPed> m_pPed = m_World.Add<CServerPed>(ELEMENT_PED, {2, 0, 0});
};
