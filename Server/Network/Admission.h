#pragma once
// Admission as a part of the server: the connect request's checks in order (ban,
// protocol, client version, password, nickname, game, duplicate name, free slot),
// each refusal with its log line and disconnect reason, and the admission of a
// client that passes them all. Passwords are checked on the verifier's thread;
// the checks after the password continue in the pulse that collects the verdict.
// It owns the ban list and its script functions.

#include "Network/BanList.h"
#include "Network/LoginThrottle.h"
#include "Network/PasswordVerifier.h"
#include "ServerPart.h"

#include "Engine/LogRateLimiter.h"
#include "Multiplayer/Transport/NetServer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Tessel3D
{
class CNetMachine;
class ReflectedNamespace;
} // namespace Tessel3D

class CConfigVariables;
class CServerNetwork;
class IServerListing;
struct SServerEvents;
struct SServerSettings;

class CAdmission : public CServerPart
{
public:
    // Password checks waiting or running at once, from one address and in all.
    static constexpr size_t MAX_PASSWORD_CHECKS_PER_ADDRESS = 2;
    static constexpr size_t MAX_PASSWORD_CHECKS = 32;

    // Handles the connect requests the network receives and tells the listing of
    // every admitted client; registers the ban functions in the "server" namespace.
    CAdmission(CServerNetwork& network, IServerListing& listing, const SServerSettings& settings,
               const CConfigVariables& variables, const SServerEvents& events,
               Tessel3D::ReflectedNamespace& serverNamespace);

    // A step of the game run for every admitted client, after "OnPlayerJoin" and
    // before the client receives the configuration variables. A step that returns
    // false holds the admission open (its time keeps running) until the game
    // completes it with CServerNetwork::CompleteAdmission.
    void AddAdmissionStep(std::function<bool(Tessel3D::CNetMachine& client)> step);

    // Applies the password verdicts that arrived.
    void Pulse(double frameDelta) override;

private:
    // A connect request between its checks: the peer (null once it left), its
    // address, and the fields after the password, which the checks after the
    // password read.
    struct SConnectAttempt
    {
        Tessel3D::NetPeer m_Peer;
        Tessel3D::SNetAddress m_Address;
        std::string m_AddressText;
        std::vector<uint8_t> m_Rest;
    };

    void HandleConnectRequest(Tessel3D::NetPeer peer, Tessel3D::Stream* pPayload);
    void AbandonPasswordChecks(Tessel3D::NetPeer peer);
    size_t CountPasswordChecks(uint32_t address) const;
    void FinishPasswordCheck(uint64_t ticket, bool bMatches);
    void ContinueConnectRequest(const SConnectAttempt& attempt, Tessel3D::Stream* pRest);
    void Admit(const SConnectAttempt& attempt, int32_t slot, const std::string& nickname, uint8_t gameId);
    // Logs the refusal at WARN (a limited number per address) and disconnects the
    // peer with the reason.
    void Refuse(const SConnectAttempt& attempt, uint32_t reason, const char* format, const std::string& subject);
    bool IsNicknameTaken(std::string_view nickname) const;

    CServerNetwork& m_Network;
    IServerListing& m_Listing;
    const SServerSettings& m_Settings;
    const CConfigVariables& m_ConfigVariables;
    const SServerEvents& m_Events;
    std::vector<std::function<bool(Tessel3D::CNetMachine&)>> m_AdmissionSteps;
    // Addresses refused at connection.
    CBanList m_BanList;
    Tessel3D::CLogRateLimiter m_Refusals;
    CLoginThrottle m_LoginThrottle;
    CPasswordVerifier m_PasswordVerifier;
    // Connect requests waiting for their password verdict, by ticket.
    std::unordered_map<uint64_t, SConnectAttempt> m_PasswordChecks;
    uint64_t m_NextPasswordTicket = 0;
};
