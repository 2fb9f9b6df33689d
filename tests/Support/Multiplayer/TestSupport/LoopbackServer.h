#pragma once
// A transport on 127.0.0.1 (a free port) whose receiver records everything, and
// helpers that drive it and bots together, as the server's pulse and the client's
// frame would.

#include "Bot/BotClient.h"
#include "Engine/Thread.h"
#include "Multiplayer/Query/QueryResponder.h"
#include "Multiplayer/Transport/ENetServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Connectionless datagrams arrive on the network thread: they are kept under a lock
// and answered by the query responder. Everything else arrives on the main thread.
class CRecordingEvents final : public Tessel3D::INetServerEvents
{
public:
    void OnReceive(Tessel3D::NetPeer peer, const uint8_t* pData, size_t length) override
    {
        m_Received.push_back({peer, Bytes(pData, pData + length)});
    }
    bool OnConnect(Tessel3D::NetPeer peer) override
    {
        m_Connected.push_back(peer);
        return true;
    }
    void OnDisconnect(Tessel3D::NetPeer peer, uint32_t reason) override { m_Disconnected.push_back({peer, reason}); }
    bool OnUnconnectedPacket(Tessel3D::INetSocket* pSocket, int reserved) override
    {
        size_t length;
        const uint8_t* pData = pSocket->GetData(length);
        {
            std::lock_guard lock(m_Lock);
            m_Unconnected.emplace_back(pData, pData + length);
        }
        return m_Responder.OnUnconnectedPacket(pSocket);
    }

    std::vector<Bytes> Unconnected()
    {
        std::lock_guard lock(m_Lock);
        return m_Unconnected;
    }

    std::vector<std::pair<Tessel3D::NetPeer, Bytes>> m_Received;
    std::vector<Tessel3D::NetPeer> m_Connected;
    std::vector<std::pair<Tessel3D::NetPeer, uint32_t>> m_Disconnected;
    Tessel3D::CQueryResponder m_Responder;

private:
    std::mutex m_Lock;
    std::vector<Bytes> m_Unconnected;
};

class CLoopbackServer
{
public:
    static constexpr uint32_t TIMEOUT_MS = 5000;

    bool Start(bool multithreaded)
    {
        if (!m_Server.Start(0, "127.0.0.1", multithreaded))
            return false;
        m_Port = m_Server.GetPort();
        return m_Port != 0;
    }

    // Processes the server and pumps the bots until the condition holds.
    bool Until(const std::function<bool()>& condition, std::initializer_list<VortanBot::CBotClient*> bots = {})
    {
        uint64_t deadline = Tessel3D::GetTimeMs() + TIMEOUT_MS;
        while (!condition())
        {
            if (Tessel3D::GetTimeMs() >= deadline)
                return false;
            m_Server.Process();
            for (VortanBot::CBotClient* pBot : bots)
                pBot->Pump(2);
            if (bots.size() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Connects the bot from the local address; its peer on the server.
    Tessel3D::NetPeer ConnectBot(VortanBot::CBotClient& bot, const std::string& localAddress = "127.0.0.1")
    {
        size_t before = m_Events.m_Connected.size();
        EXPECT_TRUE(bot.StartConnect("127.0.0.1", m_Port, localAddress));
        EXPECT_TRUE(Until([&] { return bot.IsConnected() && m_Events.m_Connected.size() > before; }, {&bot}));
        return m_Events.m_Connected.size() > before ? m_Events.m_Connected.back() : nullptr;
    }

    // The next message with the id, processing the server meanwhile.
    std::optional<VortanBot::SBotMessage> Receive(VortanBot::CBotClient& bot, uint32_t messageId)
    {
        std::optional<VortanBot::SBotMessage> message;
        Until([&] { return (message = bot.WaitFor(messageId, 0)).has_value(); }, {&bot});
        return message;
    }

    CRecordingEvents m_Events;
    Tessel3D::CENetServer m_Server{&m_Events};
    uint16_t m_Port = 0;
};
