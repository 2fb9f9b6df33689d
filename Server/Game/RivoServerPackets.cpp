// The Rivo server's part of packet processing: the client-file-check gate in front
// of every message, the file-check reply, and the file list each admitted client
// receives.

#include "Game/RivoClient.h"
#include "Game/RivoServer.h"

#include "Engine/Log.h"
#include "Engine/Text.h"
#include "Multiplayer/NetMachines/DisconnectReason.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "Multiplayer/Transport/Packet.h"

using namespace Tessel3D;

// Each new client reads the "trainers" config variable once, at creation: for example "0" forbids
// trainers and "1" allows them.
TRef<CNetMachine> CRivoServer::CreateClient()
{
    auto pClient = MakeRef<CRivoClient>(m_pNetObjectMgr.get());
    // The integer value of the "trainers" variable; allowed when it is not set.
    const SConfigVariable* pTrainers = m_ConfigVariables.Find("trainers");
    pClient->m_bTrainersAllowed = !pTrainers || ParseInt32(pTrainers->m_Value) != 0;
    return pClient;
}

// The file-check request is the first thing an admitted client is sent. Until its reply passes,
// ProcessPacket drops every other message from that client.
void CRivoServer::OnClientAdmitted(CNetMachine* pClient)
{
    Packet request(MSG_FILE_CHECK);
    m_pManager->m_FileChecks.WriteRequest(&request);
    pClient->Send(&request);
}

void CRivoServer::ProcessPacket(NetPeer peer, uint32_t messageId, Stream* pPayload)
{
    auto* pClient = static_cast<CRivoClient*>(m_Clients.FindByPeer(peer));
    // A peer with no client behind it counts as not passed.
    bool bPassed = pClient && pClient->m_bFileCheckPassed;
    // A connect request is accepted only from a peer that has no client yet. A file check is
    // accepted only from a client that has not passed. Every other message needs a passed check.
    // So a second MSG_FILE_CHECK after passing is dropped, as is a connect request from a known
    // peer.
    bool bAllowed = messageId == MSG_CONNECT_REQUEST ? !pClient
                    : messageId == MSG_FILE_CHECK    ? pClient && !bPassed
                                                     : bPassed;
    if (!bAllowed)
        return;
    // The reply is verified before the base server sees it. A failed reply has already
    // disconnected the peer.
    if (messageId == MSG_FILE_CHECK && !CheckFileReply(pClient, pPayload))
        return;
    CBaseServer::ProcessPacket(peer, messageId, pPayload);
}

// Returns true only for a passing verdict, which also sets the client's passed flag. Every other
// verdict logs and disconnects.
bool CRivoServer::CheckFileReply(CRivoClient* pClient, Stream* pReply)
{
    NetPeer peer = pClient->GetPeer();
    std::optional<std::string> address = GetPeerAddressText(peer);
    // A peer whose address cannot be turned into text is disconnected before its reply is read.
    if (!address)
    {
        m_pNetServer->Disconnect(peer, DISCONNECT_FAILED);
        return false;
    }
    // CheckReply fills this only for a mismatch, and it is read only in that case.
    const SFileCheckEntry* pMismatch = nullptr;
    switch (m_pManager->m_FileChecks.CheckReply(pReply, pMismatch))
    {
    case EFileCheckVerdict::Passed:
        pClient->m_bFileCheckPassed = true;
        return true;
    case EFileCheckVerdict::WrongCount:
        LogWarning("CONNECT: %s revoked connection [CRC CHECK FAILED]", address->c_str());
        break;
    case EFileCheckVerdict::Mismatch:
        LogWarning("CONNECT: %s revoked connection [CRC CHECK FAILED - %s]", address->c_str(),
                   pMismatch->m_GamePath.c_str());
        break;
    }
    // Both failing verdicts reach this point.
    m_pNetServer->Disconnect(peer, DISCONNECT_ANTICHEAT);
    return false;
}
