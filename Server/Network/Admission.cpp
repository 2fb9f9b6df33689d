// The connect request (message 1): its checks in order, each refusal with its log
// line and disconnect reason, and the admission of a client that passes them all.
// The password check runs on the verifier's thread; the checks after it continue
// in the pulse that collects the verdict.

#include "Network/Admission.h"

#include "Config/ConfigVariables.h"
#include "Config/Passwords.h"
#include "Game/GameTable.h"
#include "Listing/ServerListing.h"
#include "Network/BanFunctions.h"
#include "Network/ClientMessages.h"
#include "Network/ServerNetwork.h"
#include "Scripts/ServerEvents.h"
#include "ServerSettings.h"

#include "Engine/Log.h"
#include "Engine/Text.h"
#include "Multiplayer/NetMachines/DisconnectReason.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "Multiplayer/Transport/Packet.h"
#include "Scripting/Events/EventType.h"

#include <algorithm>
#include <array>

using namespace Tessel3D;

namespace
{

// Nicknames are shorter than this many bytes.
constexpr uint16_t NICKNAME_LIMIT = 32;

// The nickname bytes as text: up to the first NUL, invalid UTF-8 replaced.
std::string NicknameFromBytes(std::string_view bytes)
{
    // When there is no NUL, find returns npos and substr keeps every byte; a leading NUL yields an
    // empty name, which ContinueConnectRequest refuses.
    return SanitizeUtf8(bytes.substr(0, bytes.find('\0')));
}

} // namespace

// Connect requests go to HandleConnectRequest, and a peer that leaves abandons its pending
// password checks, so a later verdict does not answer it.
CAdmission::CAdmission(CServerNetwork& network, IServerListing& listing, const SServerSettings& settings,
                       const CConfigVariables& variables, const SServerEvents& events,
                       ReflectedNamespace& serverNamespace)
    : m_Network(network), m_Listing(listing), m_Settings(settings), m_ConfigVariables(variables), m_Events(events)
{
    network.HandlePeerMessage(MSG_CONNECT_REQUEST,
                              [this](NetPeer peer, Stream* pPayload) { HandleConnectRequest(peer, pPayload); });
    network.OnPeerLeft([this](NetPeer peer) { AbandonPasswordChecks(peer); });
    RegisterBanFunctions(m_BanList, serverNamespace);
}

// Steps run in the order they were added, for every admitted client.
void CAdmission::AddAdmissionStep(std::function<bool(CNetMachine&)> step)
{
    m_AdmissionSteps.push_back(std::move(step));
}

void CAdmission::Pulse(double)
{
    m_Refusals.Flush();
    // Each verdict finishes its ticket; a ticket no longer in m_PasswordChecks is ignored by
    // FinishPasswordCheck.
    for (const CPasswordVerifier::SVerdict& verdict : m_PasswordVerifier.TakeVerdicts())
        FinishPasswordCheck(verdict.m_Ticket, verdict.m_bMatches);
}

void CAdmission::Refuse(const SConnectAttempt& attempt, uint32_t reason, const char* format, const std::string& subject)
{
    // The limiter is keyed by the address text even when subject is the nickname, so the limit on
    // log lines is per address.
    m_Refusals.Log(attempt.m_AddressText, LOG_WARN, format, subject.c_str());
    m_Network.GetTransport().Disconnect(attempt.m_Peer, reason);
}

// A check that has not started is dropped; one in progress is left to finish, so
// that a wrong password still counts against its address, but its peer is forgotten.
void CAdmission::AbandonPasswordChecks(NetPeer peer)
{
    for (auto it = m_PasswordChecks.begin(); it != m_PasswordChecks.end();)
    {
        if (it->second.m_Peer != peer)
            ++it;
        else if (m_PasswordVerifier.Cancel(it->first))
            it = m_PasswordChecks.erase(it);
        else
            (it++)->second.m_Peer = nullptr;
    }
}

size_t CAdmission::CountPasswordChecks(uint32_t address) const
{
    // Only m_Host is compared, so all connections from one host share the limit of
    // MAX_PASSWORD_CHECKS_PER_ADDRESS.
    return std::count_if(m_PasswordChecks.begin(), m_PasswordChecks.end(),
                         [address](const auto& check) { return check.second.m_Address.m_Host == address; });
}

void CAdmission::HandleConnectRequest(NetPeer peer, Stream* pPayload)
{
    // A peer with a check outstanding has its repeated requests ignored, so it never holds two
    // tickets or gets answered twice.
    bool bPasswordPending = std::any_of(m_PasswordChecks.begin(), m_PasswordChecks.end(),
                                        [peer](const auto& check) { return check.second.m_Peer == peer; });
    if (bPasswordPending)
        return;

    SConnectAttempt attempt{peer, {}, {}, {}};
    // Without an address nothing can be ban-checked or logged, so the peer is dropped with no log
    // line.
    if (!m_Network.GetTransport().GetPeerAddress(peer, attempt.m_Address))
    {
        m_Network.GetTransport().Disconnect(peer, DISCONNECT_FAILED);
        return;
    }
    attempt.m_AddressText = attempt.m_Address.ToString();
    const std::string& address = attempt.m_AddressText;
    if (m_BanList.IsBanned(address, GetTimeMs()))
        return Refuse(attempt, DISCONNECT_BANNED, "CONNECT: %s revoked connection [BANNED]", address);

    uint32_t protocol;
    // A payload too short for a field is dropped here without a disconnect or a log line; the same
    // holds for every read below.
    if (!ReadValue(pPayload, protocol))
        return;
    // Logged directly rather than through Refuse, because the line also carries the received
    // protocol number.
    if (protocol != NETWORK_PROTOCOL_VERSION)
    {
        m_Refusals.Log(address, LOG_WARN, "CONNECT: %s (%d) revoked connection [UNSUPPORTED CLIENT]", address.c_str(),
                       protocol);
        m_Network.GetTransport().Disconnect(peer, DISCONNECT_UNSUPPORTEDCLIENT);
        return;
    }

    // Major, minor, patch, build, compared as unsigned numbers in that order.
    std::array<uint32_t, 4> version, minimum;
    // The four parts are read in order; a payload that ends early drops the request.
    for (uint32_t& part : version)
    {
        if (!ReadValue(pPayload, part))
            return;
    }
    std::transform(m_Settings.minClientVersion.begin(), m_Settings.minClientVersion.end(), minimum.begin(),
                   [](int32_t part) { return static_cast<uint32_t>(part); });
    if (version < minimum)
        return Refuse(attempt, DISCONNECT_UNSUPPORTEDCLIENT, "CONNECT: %s revoked connection [UNSUPPORTED CLIENT]",
                      address);

    std::string password;
    // The password is always read so the fields after it line up; its size limit applies only when
    // a record exists.
    if (!ReadString(pPayload, password) || (m_Settings.passwordRecord && password.size() > MAX_PASSWORD_BYTES))
        return Refuse(attempt, DISCONNECT_WRONGPASSWORD, "CONNECT: %s revoked connection [WRONG PASSWORD]", address);
    // Without a password record any password is accepted.
    if (!m_Settings.passwordRecord)
        return ContinueConnectRequest(attempt, pPayload);
    // An address serving a lockout is refused without a check (its lockout was logged).
    if (m_LoginThrottle.GetLockout(attempt.m_Address.m_Host, GetTimeMs()) > 0)
        return m_Network.GetTransport().Disconnect(peer, DISCONNECT_WRONGPASSWORD);
    // Checks are slow on purpose: one address, or all of them together, may only
    // keep so many waiting, so nobody can queue work that delays everyone else.
    if (CountPasswordChecks(attempt.m_Address.m_Host) >= MAX_PASSWORD_CHECKS_PER_ADDRESS ||
        m_PasswordChecks.size() >= MAX_PASSWORD_CHECKS)
        return Refuse(attempt, DISCONNECT_FAILED, "CONNECT: %s revoked connection [BUSY]", address);

    // Kept while the password is checked: the nickname length, at most its longest
    // nickname and the game id; anything after them is never read.
    uint64_t position = pPayload->Tell();
    // What remains is GetSize minus position, capped at 2 + 31 + 1 = 34 bytes. With 10 bytes left
    // only 10 are copied, and ContinueConnectRequest later stops when a read comes up short.
    attempt.m_Rest.resize(
        std::min<uint64_t>(pPayload->GetSize() - position, sizeof(uint16_t) + (NICKNAME_LIMIT - 1) + sizeof(uint8_t)));
    pPayload->Read(attempt.m_Rest.data(), attempt.m_Rest.size());
    // Pre-increment makes the first ticket 1; tickets only grow, so a cancelled ticket is never
    // reused.
    uint64_t ticket = ++m_NextPasswordTicket;
    m_PasswordChecks.emplace(ticket, std::move(attempt));
    // When the verifier does not take the check, the password is verified on this thread and the
    // attempt finishes before this returns.
    if (!m_PasswordVerifier.Submit(ticket, password, *m_Settings.passwordRecord))
        FinishPasswordCheck(ticket, VerifyPassword(password, *m_Settings.passwordRecord));
}

void CAdmission::FinishPasswordCheck(uint64_t ticket, bool bMatches)
{
    auto found = m_PasswordChecks.find(ticket);
    // A missing ticket was cancelled by AbandonPasswordChecks or has already finished.
    if (found == m_PasswordChecks.end())
        return;
    SConnectAttempt attempt = std::move(found->second);
    m_PasswordChecks.erase(found);
    uint32_t address = attempt.m_Address.m_Host;
    // The throttle records the verdict even for a peer that left; the lockout is rounded up to
    // whole seconds, so 1500 ms is logged as 2 seconds.
    if (bMatches)
        m_LoginThrottle.RecordSuccess(address);
    else if (uint64_t lockoutMs = m_LoginThrottle.RecordFailure(address, GetTimeMs()))
        LogWarning("CONNECT: %s locked out for %llu seconds after %u wrong passwords", attempt.m_AddressText.c_str(),
                   static_cast<unsigned long long>((lockoutMs + 999) / 1000), m_LoginThrottle.GetFailures(address));
    // A peer that left meanwhile is not answered.
    if (!attempt.m_Peer)
        return;
    if (!bMatches)
        return Refuse(attempt, DISCONNECT_WRONGPASSWORD, "CONNECT: %s revoked connection [WRONG PASSWORD]",
                      attempt.m_AddressText);
    // The kept bytes are read back through a memory stream, so ContinueConnectRequest reads the
    // same fields whether or not a password was checked.
    CMemoryStream rest(attempt.m_Rest.data(), attempt.m_Rest.size());
    ContinueConnectRequest(attempt, &rest);
}

void CAdmission::ContinueConnectRequest(const SConnectAttempt& attempt, Stream* pRest)
{
    uint16_t nicknameLength;
    if (!ReadValue(pRest, nicknameLength))
        return;
    // Lengths 1 to 31 pass; 0 and 32 or more are refused.
    if (nicknameLength == 0 || nicknameLength >= NICKNAME_LIMIT)
        return Refuse(attempt, DISCONNECT_INVALIDNICKNAME, "CONNECT: %s revoked connection [INVALID NICKNAME]",
                      attempt.m_AddressText);
    // The length counts the bytes sent; the name may come out shorter after NicknameFromBytes cuts
    // it at a NUL.
    std::string bytes(nicknameLength, '\0');
    if (pRest->Read(bytes.data(), nicknameLength) != nicknameLength)
        return;
    std::string nickname = NicknameFromBytes(bytes);
    // The comparison ignores case, so no client can take the console's name in any capitalisation.
    if (nickname.empty() || EqualsIgnoreCase(nickname, CNetMachine::CONSOLE_NAME))
        return Refuse(attempt, DISCONNECT_INVALIDNICKNAME, "CONNECT: %s revoked connection [INVALID NICKNAME]",
                      attempt.m_AddressText);

    uint8_t gameId;
    if (!ReadValue(pRest, gameId))
        return;
    const std::vector<uint32_t>& allowed = m_Settings.allowedGames;
    // gameId is widened to uint32_t for the search; an empty allowedGames refuses every game.
    if (std::find(allowed.begin(), allowed.end(), gameId) == allowed.end())
        return Refuse(attempt, DISCONNECT_UNSUPPORTEDENGINE, "CONNECT: %s revoked connection [WRONG GAME]", nickname);
    // Checked only when duplicate names are off, against every occupied slot and ignoring case.
    if (!m_Settings.duplicateNames && IsNicknameTaken(nickname))
        return Refuse(attempt, DISCONNECT_NICKNAMEINUSE, "CONNECT: %s revoked connection [NICKNAME IN USE]", nickname);
    int32_t slot = m_Network.GetClients().FindFreeSlot();
    // Either a player count at maxPlayers or a table with no free slot refuses; the count is
    // widened to int64_t before comparing.
    if (static_cast<int64_t>(m_Network.GetPlayerCount()) >= m_Settings.maxPlayers || slot < 0)
        return Refuse(attempt, DISCONNECT_FULL, "CONNECT: %s revoked connection [SERVER FULL]", nickname);
    Admit(attempt, slot, nickname, gameId);
}

bool CAdmission::IsNicknameTaken(std::string_view nickname) const
{
    const CClientTable::Slots& slots = m_Network.GetClients().GetSlots();
    return std::any_of(slots.begin(), slots.end(),
                       [nickname](const TRef<CNetMachine>& pClient)
                       { return pClient && EqualsIgnoreCase(pClient->GetName(), nickname); });
}

void CAdmission::Admit(const SConnectAttempt& attempt, int32_t slot, const std::string& nickname, uint8_t gameId)
{
    // The client enters its slot and the listing before OnPlayerJoin fires, so handlers already
    // find it in the table.
    TRef<CNetMachine> pClient = m_Network.CreateClient();
    const SGameInfo* pGame = FindGame(gameId);
    pClient->SetPeer(attempt.m_Peer, attempt.m_Address);
    pClient->SetGame(pGame ? pGame->m_pName : "", gameId);
    pClient->SetIndex(slot);
    pClient->SetName(nickname);
    // Inactive until its ready message, where HandleClientReady sets it active.
    pClient->SetActive(false);
    m_Network.AddClient(slot, pClient.Get());
    m_Listing.OnPlayerJoined(*pClient);

    auto pArguments = MakeRef<CArgumentArray>();
    pArguments->AppendObject(pClient.Get());
    m_Events.m_pPlayerJoin->Trigger(*pArguments);

    bool bComplete = true;
    for (const auto& step : m_AdmissionSteps)
        bComplete = step(*pClient) && bComplete;
    if (bComplete)
        m_Network.CompleteAdmission(attempt.m_Peer);

    // The new client receives, in order: configuration variables, acceptance, game mode, server
    // name, then the client list.
    Packet variables(MSG_CVARS);
    WriteConfigVariables(&variables, m_ConfigVariables);
    pClient->Send(&variables);

    Packet accepted(MSG_CONNECT_ACCEPTED);
    // Acceptance layout: u32 slot, the HTTP port, the HTTP URL string, the sync interval, a zero
    // byte, then the sync method as u8.
    WriteValue(&accepted, static_cast<uint32_t>(slot));
    WriteValue(&accepted, m_Settings.httpPort);
    WriteString(&accepted, m_Settings.httpURL);
    WriteValue(&accepted, m_Settings.syncInterval);
    WriteValue(&accepted, uint8_t(0));
    WriteValue(&accepted, static_cast<uint8_t>(m_Settings.syncMethod));
    pClient->Send(&accepted);

    Packet gameMode(MSG_GAME_MODE);
    WriteString(&gameMode, m_Settings.gameMode);
    pClient->Send(&gameMode);
    Packet serverName(MSG_SERVER_NAME);
    WriteString(&serverName, m_Settings.serverName);
    pClient->Send(&serverName);

    Packet joined(MSG_CLIENT_JOINED);
    // Broadcast only when the description could be written.
    if (WriteClientJoined(&joined, *pClient))
        m_Network.GetNetObjectMgr().Broadcast(&joined, NET_PRIORITY_LOW, NET_SEND_RELIABLE, 0, pClient.Get());

    Packet list(MSG_CLIENT_LIST);
    // Written after AddClient, so the list includes the new client itself; maxPlayers is narrowed
    // to 16 bits.
    WriteClientList(&list, m_Network.GetClients(), static_cast<uint16_t>(m_Settings.maxPlayers));
    pClient->Send(&list);
}
