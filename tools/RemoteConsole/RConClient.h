#pragma once
// The operator's side of the remote console: a WebSocket connection that logs in
// and sends console lines, and prints every line of output the server returns.

#include "Web/WebConnection.h"

#include <cstdint>
#include <string>

class CRConClient : public CWebConnection
{
public:
    enum class EState
    {
        Connecting,
        LoggingIn,
        Ready,
        Refused, // wrong password, or the address is locked out
        Closed,
    };

    // Opens the connection to "host:port" and logs in with the password once it stands.
    bool Open(const std::string& address, std::string password);
    // Sends a console line ("/command parameters" or chat); false when not logged in.
    bool SendLine(const std::string& line);

    EState GetState() const { return m_State; }
    // Output lines received so far.
    uint64_t GetReceivedLines() const { return m_ReceivedLines; }

protected:
    void OnConnected(CWebPeer& peer) override;
    void OnDisconnected(CWebPeer& peer) override;
    void OnMessage(CWebPeer& peer, std::span<const uint8_t> bytes) override;

private:
    bool SendMessage(uint32_t messageId, const std::string& text);

    std::string m_Password;
    EState m_State = EState::Closed;
    uint64_t m_ReceivedLines = 0;
};
