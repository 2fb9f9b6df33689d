/*
 * Wires the Rivo game into the network at construction: its script constants and server members,
 * the client factory, a gate on incoming messages, the file-check reply handler and an admission
 * step. An admitted client is sent the request of message 149. Until its reply passes, the gate
 * lets through only that message, and after that only the other messages. CheckFileReply completes
 * admission on a match and disconnects the client otherwise.
 */
#include "Game/RivoGame.h"

#include "Config/Configuration.h"
#include "Game/GameDefines.h"
#include "Game/RivoClient.h"
#include "Game/RivoServerFunctions.h"
#include "Network/Admission.h"
#include "Network/ServerNetwork.h"

#include "Engine/Log.h"
#include "Engine/ScriptingHost.h"
#include "Engine/Text.h"
#include "Multiplayer/NetMachines/DisconnectReason.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "Multiplayer/Transport/Packet.h"

using namespace Tessel3D;

CRivoGame::CRivoGame(CServerNetwork& network, CAdmission& admission, const CConfiguration& configuration,
                     CFileSystem& fileSystem, CDefineTable& defines)
    : m_Network(network), m_Configuration(configuration), m_FileSystem(fileSystem), m_Defines(defines),
      m_Manager(network.GetNetObjectMgr(), network.GetClients(), configuration.GetSettings())
{
    AddGameDefines(defines);
    RegisterRivoServerFunctions(*this, network.GetNetObjectMgr().GetHost().GetRoot().AddNamespace("server"));
    network.SetClientFactory(
        [this]
        {
            auto pClient = MakeRef<CRivoClient>(&m_Network.GetNetObjectMgr());
            // The integer value of the "trainers" variable; allowed when it is not set.
            const SConfigVariable* pTrainers = m_Configuration.GetConfigVariables().Find("trainers");
            // ParseInt32 reads leading digits, so "0" or text without leading digits disallows
            // trainers, while "1" allows them.
            pClient->m_bTrainersAllowed = !pTrainers || ParseInt32(pTrainers->m_Value) != 0;
            return pClient;
        });
    // Only the file-check reply is processed until a client has passed the check.
    network.SetClientGate(
        [](CNetMachine& client, uint32_t messageId)
        {
            bool bPassed = static_cast<CRivoClient&>(client).m_bFileCheckPassed;
            // Once a client has passed, any further file-check reply is dropped by the gate.
            return messageId == MSG_FILE_CHECK ? !bPassed : bPassed;
        });
    network.HandleClientMessage(MSG_FILE_CHECK, [this](CNetMachine& client, Stream* pReply)
                                { CheckFileReply(static_cast<CRivoClient&>(client), pReply); });
    // Asks every admitted client for the digests of the checked game files; its
    // admission completes when they match.
    admission.AddAdmissionStep(
        [this](CNetMachine& client)
        {
            Packet request(MSG_FILE_CHECK);
            m_Manager.m_FileChecks.WriteRequest(&request);
            client.Send(&request);
            // False leaves the client's admission unfinished until CheckFileReply completes it.
            return false;
        });
}

void CRivoGame::CheckFileReply(CRivoClient& client, Stream* pReply)
{
    NetPeer peer = client.GetPeer();
    std::optional<std::string> address = m_Network.GetPeerAddressText(peer);
    // A peer whose address cannot be given as text is dropped with DISCONNECT_FAILED before its
    // reply is read.
    if (!address)
    {
        m_Network.GetTransport().Disconnect(peer, DISCONNECT_FAILED);
        return;
    }
    const SFileCheckEntry* pMismatch = nullptr;
    switch (m_Manager.m_FileChecks.CheckReply(pReply, pMismatch))
    {
    case EFileCheckVerdict::Passed:
        client.m_bFileCheckPassed = true;
        m_Network.CompleteAdmission(peer);
        return;
    case EFileCheckVerdict::WrongCount:
        LogWarning("CONNECT: %s revoked connection [CRC CHECK FAILED]", address->c_str());
        break;
    case EFileCheckVerdict::Mismatch:
        // CheckReply sets pMismatch whenever it gives Mismatch, so it is not null here.
        LogWarning("CONNECT: %s revoked connection [CRC CHECK FAILED - %s]", address->c_str(),
                   pMismatch->m_GamePath.c_str());
        break;
    }
    // Both failing verdicts end here, while Passed has already returned.
    m_Network.GetTransport().Disconnect(peer, DISCONNECT_ANTICHEAT);
}
