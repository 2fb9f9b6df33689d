#pragma once
// A small world for the element manager's tests: clients with player elements at
// chosen positions, test elements with a position and a few create and sync bytes
// of their own, a transport that records every send, and byte builders for the
// expected messages.

#include "Multiplayer/NetMachines/ClientTable.h"
#include "Multiplayer/NetObjects/NetObjectMgr.h"
#include "TestSupport/RecordingNetServer.h"
#include "TestSupport/WireBytes.h"

#include "Engine/Function.h"
#include "Engine/ScriptingHost.h"
#include "Scripting/Events/Event.h"
#include "Scripting/Events/EventRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <vector>

using Bytes = std::vector<uint8_t>;

constexpr uint32_t TEST_TYPE = 0x30;
constexpr uint8_t TEST_CREATE_BYTE = 0xC1;

// An element with a position, one create byte and a u16 of sync data.
class CTestElement final : public Tessel3D::CNetObject
{
public:
    explicit CTestElement(Tessel3D::CNetObjectMgr* pManager, Tessel3D::Vector3D position = {},
                          uint32_t type = TEST_TYPE)
        : CNetObject(pManager), m_Position(position)
    {
        SetType(type);
        SetFlags(Tessel3D::NETOBJECT_DISTANCE_STREAMING, true);
        SetStreamInDistance(100.0f);
        SetStreamOutDistance(200.0f);
    }

    bool SetPosition(const Tessel3D::Vector3D& position) override
    {
        if (!Tessel3D::IsFiniteVector(position))
            return false;
        m_Position = position;
        return true;
    }
    bool GetPosition(Tessel3D::Vector3D& position) const override
    {
        position = m_Position;
        return true;
    }
    bool WriteCreateData(Tessel3D::Stream* pStream) override
    {
        return CNetObject::WriteCreateData(pStream) && Tessel3D::WriteValue(pStream, TEST_CREATE_BYTE);
    }
    bool WriteSyncData(Tessel3D::Stream* pStream) override
    {
        return CNetObject::WriteSyncData(pStream) && Tessel3D::WriteValue(pStream, m_Sync);
    }
    bool ReadSyncData(Tessel3D::Stream* pStream) override
    {
        return CNetObject::ReadSyncData(pStream) && Tessel3D::ReadValue(pStream, m_Sync);
    }

    // Set directly, as a client's sync would, NaN included.
    Tessel3D::Vector3D m_Position;
    uint16_t m_Sync = 0x0102;
};

// An event handler running a C++ function with the event and the arguments.
class CHandlerFunction final : public Tessel3D::CFunction
{
public:
    using Body = std::function<void(Tessel3D::EventHandlers::CEvent&, const Tessel3D::CArgumentArray&)>;

    explicit CHandlerFunction(Body body) : m_Body(std::move(body)) {}

    bool Call(Tessel3D::CArgumentArray* pArguments, Tessel3D::CReturnValue*) override
    {
        auto* pEvent = static_cast<Tessel3D::EventHandlers::CEvent*>(pArguments->Get(0)->ToObject());
        Tessel3D::CArgumentArray rest;
        for (size_t index = 1; index < pArguments->GetCount(); ++index)
            rest.Append(Tessel3D::TRef<Tessel3D::CArgument>(pArguments->Get(index)));
        m_Body(*pEvent, rest);
        return true;
    }

private:
    Body m_Body;
};

class NetObjectTest : public testing::Test
{
protected:
    NetObjectTest()
    {
        m_Manager.SetTransport(&m_Transport);
        m_Manager.SetClientTable(&m_Clients);
    }

    // A joined client in the slot whose player element (not networked, so that it
    // appears in no batch) stands at the position, in the dimension.
    Tessel3D::CNetMachine* AddClient(int32_t index, Tessel3D::Vector3D position, int32_t dimension = 0)
    {
        Tessel3D::CNetMachine* pClient = AddClientWithoutPlayer(index);
        auto pPlayer = Tessel3D::MakeRef<CTestElement>(&m_Manager, position);
        pPlayer->SetFlags2(Tessel3D::NETOBJECT2_NETWORKED, false);
        pPlayer->SetDimension(dimension);
        m_Manager.Register(pPlayer.Get());
        pClient->SetPlayerElement(pPlayer.Get());
        m_Transport.m_Sends.clear();
        return pClient;
    }

    Tessel3D::CNetMachine* AddClientWithoutPlayer(int32_t index)
    {
        auto pClient = Tessel3D::MakeRef<Tessel3D::CNetMachine>(&m_Manager);
        pClient->SetIndex(index);
        pClient->SetName("P" + std::to_string(index));
        pClient->SetPeer(FakePeer(index + 1), {});
        pClient->SetJoined(true);
        m_Clients.Set(index, pClient.Get());
        return pClient.Get();
    }

    // A registered test element.
    CTestElement* AddElement(Tessel3D::Vector3D position = {}, uint32_t type = TEST_TYPE)
    {
        auto pElement = Tessel3D::MakeRef<CTestElement>(&m_Manager, position, type);
        EXPECT_TRUE(m_Manager.Register(pElement.Get()));
        return pElement.Get();
    }

    static CTestElement* PlayerOf(Tessel3D::CNetMachine* pClient)
    {
        return static_cast<CTestElement*>(pClient->GetPlayerElement());
    }

    // Payloads of the message sent to the client, in order.
    std::vector<Bytes> SentTo(const Tessel3D::CNetMachine* pClient, uint32_t messageId) const
    {
        std::vector<Bytes> payloads;
        for (const SRecordedSend& send : m_Transport.m_Sends)
        {
            if (send.m_Peer == pClient->GetPeer() && send.m_MessageId == messageId)
                payloads.push_back(send.m_Payload);
        }
        return payloads;
    }

    // A handler of the manager's event running the body.
    void AddHandler(Tessel3D::EventHandlers::CEventType* pEvent, CHandlerFunction::Body body)
    {
        auto pFunction = Tessel3D::MakeRef<CHandlerFunction>(std::move(body));
        pEvent->AddHandler(nullptr, nullptr, pFunction.Get());
    }

    // The create record the stream passes write for a test element without name,
    // parent or data, in dimension 0.
    static Bytes CreateRecord(const CTestElement& element, int32_t syncer)
    {
        Bytes record = CWireBytes()
                           .Value(element.GetType())
                           .Value(element.GetId())
                           .Value(syncer)
                           .Value(int32_t(-1))
                           .Value(element.GetDimension())
                           .String(element.GetName())
                           .Value(uint16_t(0))
                           .Value(TEST_CREATE_BYTE)
                           .Value(element.m_Sync);
        return CWireBytes().Value(static_cast<uint16_t>(record.size())).Append(record);
    }

    Tessel3D::CScriptingHost m_Host;
    Tessel3D::EventHandlers::CEventRegistry m_Events{m_Host};
    CRecordingNetServer m_Transport;
    Tessel3D::CClientTable m_Clients;
    Tessel3D::CNetObjectMgr m_Manager{m_Host, m_Events, true};
};
