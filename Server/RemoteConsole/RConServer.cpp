/*
 * Runs the remote console connections. OnConnected opens a session, and OnPacket sends messages on
 * to a login or a command. A login whose password goes to the verifier holds the session's later
 * messages until Service collects the verdict, and FinishLogin then replays them. Pending checks
 * are keyed by ticket. A check whose connection closes is either cancelled or kept with a null
 * peer, so its verdict still counts for the address. Being logged in is stored in the peer's user
 * value, which RunCommand and CloseExpiredLogins test.
 */
#include "RConServer.h"

#include "Commands/ConsoleCommands.h"
#include "Config/Passwords.h"
#include "RConLogger.h"

#include "Engine/Log.h"
#include "Engine/Thread.h"
#include "Multiplayer/Transport/Packet.h"
#include "Scripting/Commands/CommandRegistry.h"

using namespace Tessel3D;

namespace
{

// Kept with a connection once it has logged in.
constexpr uint32_t AUTHENTICATED = 0x52434F4E;

// A peer counts as logged in only while its user value equals the marker that FinishLogin sets.
bool IsAuthenticated(const CWebPeer& peer)
{
    return peer.GetUserValue() == AUTHENTICATED;
}

} // namespace

void CRConServer::Service()
{
    Poll();
    for (const CPasswordVerifier::SVerdict& verdict : m_PasswordVerifier.TakeVerdicts())
    {
        // A verdict whose ticket is no longer pending is skipped.
        auto found = m_PasswordChecks.find(verdict.m_Ticket);
        if (found == m_PasswordChecks.end())
            continue;
        // Copied before the erase, which removes the entry the iterator points at.
        SPasswordCheck check = found->second;
        // A logged lockout is rounded up to whole seconds, so 1500 ms shows as 2.
        m_PasswordChecks.erase(found);
        // Counted even when the connection has gone, so leaving does not evade the lockout.
        if (verdict.m_bMatches)
            m_LoginThrottle.RecordSuccess(check.address);
        else if (uint64_t lockoutMs = m_LoginThrottle.RecordFailure(check.address, GetTimeMs()))
            LogWarning("RCON: %s locked out for %llu seconds after %u wrong passwords", check.addressText.c_str(),
                       static_cast<unsigned long long>((lockoutMs + 999) / 1000),
                       m_LoginThrottle.GetFailures(check.address));
        // A null peer closed while its check ran, so only the throttle record is kept.
        if (check.pPeer)
            FinishLogin(*check.pPeer, m_Sessions[check.pPeer], verdict.m_bMatches);
    }
    // Runs after the verdicts, so a connection that logged in during this pulse is not closed for
    // timing out.
    CloseExpiredLogins();
}

void CRConServer::SendOutput(CWebPeer& peer, int level, std::string_view text)
{
    Packet packet(MSG_COMMAND);
    WriteValue(&packet, static_cast<uint8_t>(level));
    WriteString(&packet, text);
    Send(peer, {packet.GetBuffer(), packet.GetSize()});
}

void CRConServer::SendLoginResult(CWebPeer& peer, bool bSuccess)
{
    Packet packet(MSG_LOGIN);
    WriteValue(&packet, static_cast<uint8_t>(bSuccess ? 1 : 0));
    Send(peer, {packet.GetBuffer(), packet.GetSize()});
}

void CRConServer::OnConnected(CWebPeer& peer)
{
    // Creates the session and stamps the connection time that the login timeout is measured from.
    m_Sessions[&peer].connectedAtMs = GetTimeMs();
}

void CRConServer::OnDisconnected(CWebPeer& peer)
{
    m_Sessions.erase(&peer);
    // A check the verifier can still cancel is dropped; otherwise it stays with a null peer so
    // that Service still records its verdict.
    for (auto it = m_PasswordChecks.begin(); it != m_PasswordChecks.end();)
    {
        if (it->second.pPeer != &peer)
            ++it;
        else if (m_PasswordVerifier.Cancel(it->first))
            it = m_PasswordChecks.erase(it);
        else
            (it++)->second.pPeer = nullptr;
    }
}

void CRConServer::OnPacket(CWebPeer& peer, uint32_t messageId, Stream& payload)
{
    SSession& session = m_Sessions[&peer];
    // While a check runs, messages are queued, so they are handled after the verdict.
    if (!session.bChecking)
        return HandleMessage(peer, session, messageId, payload);
    // Messages past MAX_HELD_MESSAGES are dropped without a reply.
    if (session.held.size() >= MAX_HELD_MESSAGES)
        return;
    SHeldMessage& held = session.held.emplace_back(SHeldMessage{messageId, {}});
    // The rest of the payload, from the current read position on, is copied so it can be replayed
    // later from a memory stream.
    ReadExactly(&payload, payload.GetSize() - payload.Tell(), held.payload);
}

void CRConServer::HandleMessage(CWebPeer& peer, SSession& session, uint32_t messageId, Stream& payload)
{
    // Ids other than login and command are ignored.
    if (messageId == MSG_LOGIN)
        Login(peer, session, payload);
    else if (messageId == MSG_COMMAND)
        RunCommand(peer, payload);
}

void CRConServer::Login(CWebPeer& peer, SSession& session, Stream& payload)
{
    std::string password;
    // An unreadable string, a missing password record or a password over MAX_PASSWORD_BYTES fails
    // at once.
    if (!ReadString(&payload, password) || !m_PasswordRecord || password.size() > MAX_PASSWORD_BYTES)
        return SendLoginResult(peer, false);
    // A locked-out address, or a flood of logins, is answered without a check.
    if (m_LoginThrottle.GetLockout(peer.GetAddress(), GetTimeMs()) > 0 ||
        m_PasswordChecks.size() >= MAX_PASSWORD_CHECKS)
        return SendLoginResult(peer, false);
    // Tickets start at 1 and grow with each check, so every pending check has its own key.
    uint64_t ticket = ++m_NextTicket;
    // If the verifier does not take the job, the password is checked here and the login finishes
    // at once.
    if (!m_PasswordVerifier.Submit(ticket, password, *m_PasswordRecord))
        return FinishLogin(peer, session, VerifyPassword(password, *m_PasswordRecord));
    session.bChecking = true;
    m_PasswordChecks.emplace(ticket, SPasswordCheck{&peer, peer.GetAddress(), peer.GetAddressText()});
}

// A failed login keeps an earlier one; then the messages that waited run in order.
void CRConServer::FinishLogin(CWebPeer& peer, SSession& session, bool bMatches)
{
    // Cleared first so that replayed messages are handled directly instead of being held again.
    session.bChecking = false;
    if (bMatches)
    {
        peer.SetUserValue(AUTHENTICATED);
        LogInfo("RCON: %s logged in", peer.GetAddressText().c_str());
    }
    SendLoginResult(peer, bMatches);
    // A replayed login may start a new check, which sets bChecking again and leaves the rest of
    // the queue waiting.
    while (!session.bChecking && !session.held.empty())
    {
        SHeldMessage held = std::move(session.held.front());
        session.held.pop_front();
        CMemoryStream payload(held.payload.data(), held.payload.size());
        HandleMessage(peer, session, held.id, payload);
    }
}

void CRConServer::RunCommand(CWebPeer& peer, Stream& payload)
{
    if (!IsAuthenticated(peer))
        return SendOutput(peer, LOG_ERROR, "Not authenticated");
    std::string line;
    if (!ReadString(&payload, line))
        return;
    LogInfo("RCON: %s: %s", peer.GetAddressText().c_str(), line.c_str());
    // The logger is pushed so command replies go to this peer, and it is restored whether or not
    // the line was recognised.
    CRConLogger logger(*this, peer);
    m_Commands.PushOutput(&logger);
    if (!m_Commands.ExecuteLine(line, true))
        SendOutput(peer, LOG_WARN, FormatNotRecognized(line.substr(0, line.find(' '))));
    m_Commands.RestoreOutput();
}

void CRConServer::CloseExpiredLogins()
{
    uint64_t nowMs = GetTimeMs();
    for (auto& [pPeer, session] : m_Sessions)
    {
        // Only a connection that is not logged in is closed, once more than LOGIN_TIMEOUT_MS has
        // passed since it connected.
        if (!IsAuthenticated(*pPeer) && nowMs - session.connectedAtMs > LOGIN_TIMEOUT_MS)
            Close(*pPeer);
    }
}
