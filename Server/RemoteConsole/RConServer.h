#pragma once
// The remote console: a WebSocket listener where an operator logs in with the
// remote console password (message 2) and then runs console lines (message 1),
// receiving each line of their output as message 1. Plain HTTP requests on its
// port are answered like the resource file server's.
//
// Password checks run on a worker thread so a login never stalls the pulse; the
// messages a connection sends while its check runs wait for the verdict, so a
// command sent right behind the login still runs after it. Wrong passwords lock
// their address out for a growing while, and a connection that has not logged in
// within a minute is closed.

#include "Network/LoginThrottle.h"
#include "Network/PasswordVerifier.h"

#include "Web/WebConnection.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Tessel3D
{
class CCommandRegistry;
}

class CRConServer : public CWebConnection
{
public:
    enum : uint32_t
    {
        MSG_COMMAND = 1, // string line in; u8 level, string text out
        MSG_LOGIN = 2,   // string password in; u8 result out
    };
    static constexpr uint64_t LOGIN_TIMEOUT_MS = 60 * 1000;
    // Messages a connection may send while its password is checked.
    static constexpr size_t MAX_HELD_MESSAGES = 16;
    static constexpr size_t MAX_PASSWORD_CHECKS = 32;

    // No password record: every login fails.
    CRConServer(Tessel3D::CCommandRegistry& commands, std::optional<std::string> passwordRecord)
        : m_Commands(commands), m_PasswordRecord(std::move(passwordRecord))
    {
    }

    bool Start(uint16_t port) { return Listen(port); }
    // One poll of the connections, then the finished password checks and the
    // connections that waited too long for their login.
    void Service();

    // Message 1 to the connection: one line of output at a log level.
    void SendOutput(CWebPeer& peer, int level, std::string_view text);

protected:
    void OnPacket(CWebPeer& peer, uint32_t messageId, Tessel3D::Stream& payload) override;
    void OnConnected(CWebPeer& peer) override;
    void OnDisconnected(CWebPeer& peer) override;

private:
    struct SHeldMessage
    {
        uint32_t id;
        std::vector<uint8_t> payload;
    };
    struct SPasswordCheck
    {
        CWebPeer* pPeer; // null once the connection closed
        uint32_t address;
        std::string addressText;
    };
    struct SSession
    {
        uint64_t connectedAtMs = 0;
        bool bChecking = false;
        std::deque<SHeldMessage> held;
    };

    void HandleMessage(CWebPeer& peer, SSession& session, uint32_t messageId, Tessel3D::Stream& payload);
    void Login(CWebPeer& peer, SSession& session, Tessel3D::Stream& payload);
    void FinishLogin(CWebPeer& peer, SSession& session, bool bMatches);
    void RunCommand(CWebPeer& peer, Tessel3D::Stream& payload);
    void SendLoginResult(CWebPeer& peer, bool bSuccess);
    void CloseExpiredLogins();

    Tessel3D::CCommandRegistry& m_Commands;
    std::optional<std::string> m_PasswordRecord;
    std::unordered_map<CWebPeer*, SSession> m_Sessions;
    CPasswordVerifier m_PasswordVerifier;
    std::unordered_map<uint64_t, SPasswordCheck> m_PasswordChecks;
    uint64_t m_NextTicket = 0;
    CLoginThrottle m_LoginThrottle;
};
