#pragma once
// A WebSocket client for tests: connects to a loopback URL, keeps every binary
// message it receives, and polls (its own and, when given, another connection)
// until a condition holds or a generous deadline passes.

#include "Web/WebConnection.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class CWebSocketTestClient : public CWebConnection
{
public:
    using Bytes = std::vector<uint8_t>;

    // Polls until the condition holds; false when the deadline passed first.
    bool PollUntil(const std::function<bool()>& condition, CWebConnection* pOther = nullptr,
                   std::chrono::seconds deadline = std::chrono::seconds(20))
    {
        auto end = std::chrono::steady_clock::now() + deadline;
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            Poll();
            if (pOther)
                pOther->Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    bool ConnectAndWait(const std::string& url, const std::string& subprotocol = {}, CWebConnection* pServer = nullptr)
    {
        return Connect(url, subprotocol, {}) &&
               PollUntil([this] { return m_bConnected || m_Disconnects > 0; }, pServer) && m_bConnected;
    }

    // Sends a game-framed message: 0x86, signature, message id, payload.
    bool SendPacket(uint32_t messageId, const Bytes& payload, bool bMarker = true)
    {
        Bytes bytes;
        if (bMarker)
            bytes.push_back(FRAME_MARKER);
        for (uint32_t value : {SIGNATURE, messageId})
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(static_cast<uint8_t>(value >> shift));
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return SendToAll(bytes);
    }

    static constexpr uint32_t SIGNATURE = 0x54523402;

    std::vector<Bytes> m_Messages;
    bool m_bConnected = false;
    int m_Disconnects = 0;

protected:
    void OnMessage(CWebPeer&, std::span<const uint8_t> bytes) override
    {
        m_Messages.emplace_back(bytes.begin(), bytes.end());
    }
    void OnConnected(CWebPeer&) override { m_bConnected = true; }
    void OnDisconnected(CWebPeer&) override
    {
        m_bConnected = false;
        ++m_Disconnects;
    }
};
