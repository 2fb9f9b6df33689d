// The sync side of the element manager: the interval sync pass, and the element
// messages clients send (sync batches, releases, syncer requests) and leave behind.

#include "Multiplayer/NetObjects/NetObjectMgr.h"

#include "Engine/Log.h"
#include "Multiplayer/Transport/MessageIds.h"
#include "Multiplayer/Transport/Packet.h"
#include "NetObjects/StreamIndex.h"

namespace Tessel3D
{

namespace
{

// Sync batches travel apart from the reliable element messages.
constexpr uint8_t SYNC_CHANNEL = 1;
// Element header of a sync record: u32 type, i32 network id.
constexpr uint16_t SYNC_HEADER_SIZE = 8;

bool IsClientIndex(int32_t index)
{
    return index >= 0 && index < NETOBJECT_CLIENT_SLOTS;
}

} // namespace

void CNetObjectMgr::SendSync()
{
    if (!m_pClients)
        return;
    m_pStreamIndex->BeginSyncPass();
    for (const TRef<CNetMachine>& pClient : m_pClients->GetSlots())
    {
        if (!pClient || !pClient->IsJoined() || !IsClientIndex(pClient->GetIndex()))
            continue;
        int32_t index = pClient->GetIndex();
        Packet packet(MSG_ELEMENT_SYNC);
        uint64_t countOffset = packet.ReserveCount();
        uint16_t count = 0;
        m_pStreamIndex->CreatedFor(index).ForEach(
            [&](size_t slot)
            {
                CNetObject* pObject = m_Objects[slot];
                // A client that was sent the syncer's last report (or the create
                // record since) already has it: unchanged records are not resent.
                if (!pObject->IsSyncFreshFor(index) || !pObject->HasFlags(NETOBJECT_SEND_SYNC) ||
                    !pObject->ShouldSendSyncTo(pClient.Get()))
                    return;
                std::span<const uint8_t> record = m_pStreamIndex->GetSyncRecord(pObject);
                if (record.empty())
                    return;
                WriteValue(&packet, static_cast<uint16_t>(record.size()));
                packet.Write(record.data(), record.size());
                ++count;
                pObject->ClearSyncFresh(index);
            });
        if (count == 0)
            continue;
        packet.PatchCount(countOffset, count);
        pClient->Send(&packet, m_SyncPriority, m_SyncFlags, SYNC_CHANNEL);
    }
}

void CNetObjectMgr::ReadSyncBatch(CNetMachine& sender, Stream* pStream)
{
    uint16_t count;
    if (!ReadValue(pStream, count))
        return;
    std::vector<uint8_t> data;
    for (uint16_t record = 0; record < count; ++record)
    {
        uint16_t size;
        uint32_t ignored;
        int32_t id;
        if (!ReadValue(pStream, size))
            return;
        // Without room for its header a record tells nothing about where the next one starts.
        if (size < SYNC_HEADER_SIZE)
            return ReportFaultyRecord(sender, INVALID_NETWORK_ID, "shorter than its header");
        if (!ReadValue(pStream, ignored) || !ReadValue(pStream, id) ||
            !ReadExactly(pStream, size - SYNC_HEADER_SIZE, data))
            return ReportFaultyRecord(sender, INVALID_NETWORK_ID, "cut short");
        // Only the syncer reports an element's state; anyone else's record is skipped.
        CNetObject* pObject = GetElement(id);
        if (pObject && pObject->GetSyncer() == &sender)
            ApplySyncRecord(pObject, sender, data);
    }
}

void CNetObjectMgr::ApplySyncRecord(CNetObject* pObject, const CNetMachine& sender, const std::vector<uint8_t>& data)
{
    pObject->MarkSyncFresh();
    CMemoryStream record(data.data(), data.size());
    if (!pObject->ReadSyncData(&record) || record.Tell() != data.size())
        return ReportFaultyRecord(sender, pObject->GetId(), "its element read another size than it declared");
    if (!m_bReplaySync || !m_pTransport || !m_pClients)
        return;
    Packet packet(MSG_ELEMENT_SYNC);
    WriteValue(&packet, uint16_t(1));
    WriteValue(&packet, static_cast<uint16_t>(SYNC_HEADER_SIZE + data.size()));
    WriteValue(&packet, pObject->GetType());
    WriteValue(&packet, pObject->GetId());
    packet.Write(data.data(), data.size());
    std::array<NetPeer, CClientTable::SLOT_COUNT> peers;
    size_t peerCount = 0;
    for (const TRef<CNetMachine>& pClient : m_pClients->GetSlots())
    {
        if (pClient && pClient->GetPeer() && pClient->IsJoined() && pObject->IsCreatedFor(pClient.Get()) &&
            pObject->ShouldSendSyncTo(pClient.Get()))
        {
            peers[peerCount++] = pClient->GetPeer();
            pObject->ClearSyncFresh(pClient->GetIndex());
        }
    }
    m_pTransport->Multicast(std::span(peers.data(), peerCount), &packet, m_SyncPriority, m_SyncFlags, SYNC_CHANNEL);
}

void CNetObjectMgr::ReportFaultyRecord(const CNetMachine& sender, int32_t id, const char* problem)
{
    ++m_FaultyRecords;
    m_ClientFaults.Log(sender.GetName(), LOG_WARN, "Skipped a sync record for element %d from %s: %s", id,
                       sender.GetName().c_str(), problem);
}

void CNetObjectMgr::ReleaseElements(CNetMachine& sender, Stream* pStream)
{
    int32_t index = sender.GetIndex();
    uint16_t count;
    if (!IsClientIndex(index) || !ReadValue(pStream, count))
        return;
    for (uint16_t entry = 0; entry < count; ++entry)
    {
        int32_t id;
        if (!ReadValue(pStream, id))
            return;
        TRef<CNetObject> pObject(GetElement(id));
        if (!pObject)
            continue;
        SetCreatedFor(pObject.Get(), index, false);
        if (pObject->GetSyncer() == &sender)
        {
            // An element bound to its syncer (a player) goes with the syncer's release.
            if (pObject->HasFlags(NETOBJECT_ALWAYS_EXIST_FOR_SYNCER))
            {
                Destroy(pObject.Get());
                return;
            }
            pObject->SetSyncer(nullptr, false);
        }
        DestroyIfUnowned(pObject.Get());
    }
}

void CNetObjectMgr::RequestSyncer(CNetMachine& sender, Stream* pStream)
{
    int32_t id;
    if (!ReadValue(pStream, id))
        return;
    // Only a client that has the element may simulate it, and never against a lock.
    CNetObject* pObject = GetElement(id);
    if (pObject && !pObject->HasFlags(NETOBJECT_FORCED_SYNCER) && pObject->IsCreatedFor(&sender) &&
        pObject->ExistsFor(&sender))
        pObject->SetSyncer(&sender, false);
}

void CNetObjectMgr::OnClientLeft(CNetMachine& client)
{
    TRef<CNetMachine> pKeep(&client);
    int32_t index = client.GetIndex();
    if (IsClientIndex(index))
    {
        m_UsedSlots.ForEach(
            [&](size_t slot)
            {
                TRef<CNetObject> pObject(m_Objects[slot]);
                bool bHad = pObject->IsCreatedFor(index);
                if (pObject->GetSyncer() == &client)
                    pObject->SetSyncer(nullptr, false);
                SetCreatedFor(pObject.Get(), index, false);
                pObject->m_ClientState[index] = NETOBJECT_CLIENT_DEFAULT;
                if (bHad)
                    DestroyIfUnowned(pObject.Get());
            });
    }
    client.DespawnPlayer();
}

} // namespace Tessel3D
