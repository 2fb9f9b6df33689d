#pragma once
// The element manager: the table of replicated elements (16,384 slots), their
// network ids and names, and the passes that decide per client which elements are
// created on it (by dimension, distance and script flags), who syncs each element
// and which sync records each client receives. It handles the element messages
// clients send (sync batches, releases, syncer requests) and what a leaving client
// leaves behind. It also serves the clients: the game server's transport and
// client table, the script classes "Client", "Element" and "NetObjectFlags" with
// their functions, and the network constants.

#include "Engine/Arguments.h"
#include "Engine/LogRateLimiter.h"
#include "Multiplayer/NetMachines/ClientTable.h"
#include "Multiplayer/NetObjects/NetObject.h"
#include "Multiplayer/NetObjects/SlotSet.h"
#include "Multiplayer/Transport/NetServer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Tessel3D
{

class CScriptingHost;
class CStreamIndex;
class ReflectedClass;

namespace EventHandlers
{
class CEventRegistry;
class CEventType;
} // namespace EventHandlers

// The events the manager fires; handlers may be bound to the element (argument 1).
struct SNetObjectEvents
{
    using EventType = EventHandlers::CEventType;

    EventType* m_pStreamIn = nullptr;   // element, client; cancellable
    EventType* m_pStreamOut = nullptr;  // element, client; cancellable
    EventType* m_pDestroy = nullptr;    // element; cancellable (only for an element without id)
    EventType* m_pSetData = nullptr;    // element, key, value
    EventType* m_pRemoveData = nullptr; // element, key
};

class CNetObjectMgr : public IArgumentContext
{
public:
    static constexpr size_t MAX_ELEMENTS = 16384;

    // Registers the script classes, functions, constants and events.
    CNetObjectMgr(CScriptingHost& host, EventHandlers::CEventRegistry& events, bool bServer);
    CNetObjectMgr(const CNetObjectMgr&) = delete;
    CNetObjectMgr& operator=(const CNetObjectMgr&) = delete;
    // Destroys every element still registered.
    virtual ~CNetObjectMgr();

    // The manager of a game server is in server mode.
    bool IsServer() const { return m_bServer; }
    CScriptingHost& GetHost() const { return m_Host; }
    const SNetObjectEvents& GetEvents() const { return m_Events; }
    ReflectedClass* GetClientClass() const { return m_pClientClass; }
    ReflectedClass* GetElementClass() const { return m_pElementClass; }
    ReflectedClass* GetNetObjectFlagsClass() const { return m_pFlagsClass; }

    // Null until the game server configures them (and the transport again when it goes).
    CNetServer* GetTransport() const { return m_pTransport; }
    void SetTransport(CNetServer* pTransport) { m_pTransport = pTransport; }
    CClientTable* GetClientTable() const { return m_pClients; }
    void SetClientTable(CClientTable* pClients) { m_pClients = pClients; }
    // The client at the index (0..255), or null; the console is nobody's client.
    CNetMachine* GetClient(int32_t index) const { return m_pClients ? m_pClients->Get(index) : nullptr; }
    // The machine this manager runs on: the console of a server.
    CNetMachine* GetLocalClient() const { return m_pClients ? m_pClients->GetConsole() : nullptr; }

    // Sends to every client in the client table; false without a transport or table.
    // A peer that has not been admitted (no connect request yet, or a password still
    // being checked) hears nothing: chat and script events stay with the players.
    // pExcept, when given, is left out.
    bool Broadcast(CUnlimitedStream* pPacket, int priority = NET_PRIORITY_LOW, int flags = NET_SEND_RELIABLE,
                   uint8_t channel = 0, const CNetMachine* pExcept = nullptr) const;

    // Elements.
    // Takes the lowest free slot and a reference, gives the element a network id and
    // links pending parents. True when already registered; false when the table is full.
    bool Register(CNetObject* pObject);
    // Fires "OnElementDestroy" (a cancellation holds only for an element without id
    // and without force), removes the element from every client (told with message
    // 12 when bNotify is set) and unregisters it. False when it is being destroyed
    // already, refuses (CanDestroy) or the cancellation holds.
    bool Destroy(CNetObject* pObject, bool bNotify = true, bool bForce = false);
    // Takes the element out of the table and releases everything that points at it.
    void Unregister(CNetObject* pObject);
    // The registered element with the id whose type holds every bit of the mask, or null.
    CNetObject* GetElement(int32_t id, uint32_t typeMask = 0) const;
    CNetObject* GetElementByName(std::string_view name) const;
    // Registered elements whose type holds every bit of the mask, in table order.
    std::vector<CNetObject*> GetElementsByType(uint32_t typeMask = 0) const;
    size_t GetElementCount() const { return m_ElementCount; }

    // IArgumentContext: element values resolve through the id index.
    CBaseObject* FindObjectByNetworkId(int32_t networkId) override;
    int32_t GetNetworkId(CBaseObject* pObject) override;

    // Streaming.
    // Whether the client may have the element now: its dimension, networked and
    // exists-for, its distance when distance streaming, then "OnElementStreamIn".
    bool CanStreamIn(CNetObject* pObject, CNetMachine* pClient);
    // Message 11 with the element's record to the client (every client when null)
    // that does not have it yet and may; a given client without a syncer in place
    // becomes the syncer. The element must have a network id.
    void SendCreatePacket(CNetMachine* pClient, CNetObject* pObject);
    // Elements of this type are streamed in before all others (vehicles, so that the
    // peds in them find them); 0 for none.
    void SetStreamFirstTypeMask(uint32_t typeMask) { m_StreamFirstTypeMask = typeMask; }
    // For every joined client in slot order the stream-in and stream-out passes,
    // then the syncer search.
    void StreamCheck();

    // Sync.
    // Priority and flags of the interval sync batches (channel 1).
    void SetSyncSendOptions(int priority, int flags)
    {
        m_SyncPriority = priority;
        m_SyncFlags = flags;
    }
    // Replay sync: records a syncer reports go on at once to the element's other clients.
    void SetReplaySync(bool bReplay) { m_bReplaySync = bReplay; }
    // Message 4 to every joined client with the sync records of the elements it has
    // whose syncer reported since that client was last sent their state.
    void SendSync();

    // Element messages from clients.
    // Message 4: u16 n, then n records (u16 size, u32 ignored, i32 id, size - 8 bytes
    // of sync data). Only the element's syncer's records are applied.
    void ReadSyncBatch(CNetMachine& sender, Stream* pStream);
    // Message 12: u16 n, n x i32 id; the client let these elements go.
    void ReleaseElements(CNetMachine& sender, Stream* pStream);
    // Message 31: i32 id; the client asks to become the element's syncer.
    void RequestSyncer(CNetMachine& sender, Stream* pStream);
    // A client is leaving: it syncs and owns nothing any more, its transient elements
    // and its player element go.
    void OnClientLeft(CNetMachine& client);
    // Sets or clears the client's created bit, keeping the owner and the client's set
    // (an element a client made itself is created on it already).
    void SetCreatedFor(CNetObject* pObject, int32_t index, bool bCreated);
    // Sync records that were cut short or whose element read another size than they
    // declared; each was skipped.
    uint64_t GetFaultyRecordCount() const { return m_FaultyRecords; }
    // Writes the suppressed-line summaries of the message handlers; once a pulse.
    void FlushLog() { m_ClientFaults.Flush(); }

private:
    friend class CNetObject;
    using SlotSet = TSlotSet<MAX_ELEMENTS>;

    // To the joined clients the element is streamed in for.
    bool SendToStreamedIn(const CNetObject& object, CUnlimitedStream* pPacket, int priority, int flags,
                          uint8_t channel) const;
    // Clears the created bit of every client: the owner is -1.
    void ForgetClients(CNetObject* pObject);
    void AssignId(CNetObject* pObject);
    void ReleaseId(CNetObject* pObject);
    // Links the element to its pending parent, and the elements waiting for it to it.
    void LinkPendingParents(CNetObject* pObject);
    void StopWaitingForParent(CNetObject* pObject);
    // The name index: a registered element's name maps to it (empty names are not indexed).
    void IndexName(CNetObject* pObject);
    void UnindexName(CNetObject* pObject);

    // The registered element with a network id in the slot, or null.
    CNetObject* GetStreamable(size_t slot) const;
    // The distance between the element and the client's player element, when both
    // have a finite position.
    bool GetDistance(const CNetObject& object, const CNetMachine& client, float& distance) const;
    // Header, create data and sync data of the element, appended with its u16 size.
    bool AppendCreateRecord(CUnlimitedStream& batch, CNetObject* pObject);
    void StreamIn(CNetMachine* pClient, uint32_t typeMask);
    void StreamOut(CNetMachine* pClient);
    void FindSyncers();
    // Still allowed on the client by dimension, existence and distance.
    bool StaysStreamedIn(CNetObject* pObject, CNetMachine* pClient);
    // A transient element nobody has any more is destroyed; true when it was.
    bool DestroyIfUnowned(CNetObject* pObject);
    // Fires a stream event (element, client); true when a handler cancelled it.
    bool IsStreamingCancelled(EventHandlers::CEventType* pEvent, CNetObject* pObject, CNetMachine* pClient);
    // One sync record of the syncer: applied, and passed on at once with replay sync.
    void ApplySyncRecord(CNetObject* pObject, const CNetMachine& sender, const std::vector<uint8_t>& data);
    // Logs a faulty record of the client (rate limited) and counts it.
    void ReportFaultyRecord(const CNetMachine& sender, int32_t id, const char* problem);

    CScriptingHost& m_Host;
    EventHandlers::CEventRegistry& m_EventRegistry;
    bool m_bServer;
    CNetServer* m_pTransport = nullptr;
    CClientTable* m_pClients = nullptr;
    ReflectedClass* m_pClientClass = nullptr;
    ReflectedClass* m_pElementClass = nullptr;
    ReflectedClass* m_pFlagsClass = nullptr;
    SNetObjectEvents m_Events;

    std::array<CNetObject*, MAX_ELEMENTS> m_Objects{};
    SlotSet m_UsedSlots;
    size_t m_ElementCount = 0;
    std::unordered_map<int32_t, CNetObject*> m_Ids;
    std::unordered_map<std::string, CNetObject*> m_Names;
    // Registered elements whose pending parent is not registered yet, by that parent's id.
    std::unordered_multimap<int32_t, CNetObject*> m_WaitingForParent;
    int32_t m_IdCounter = 0;

    uint32_t m_StreamFirstTypeMask = 0;
    std::unique_ptr<CStreamIndex> m_pStreamIndex;
    // Scratch of record writers, kept for its capacity.
    CUnlimitedStream m_Record;
    int m_SyncPriority = NET_PRIORITY_LOW;
    int m_SyncFlags = NET_SEND_UNRELIABLE;
    bool m_bReplaySync = false;
    uint64_t m_FaultyRecords = 0;
    // Faulty records, a limited number of lines per client.
    CLogRateLimiter m_ClientFaults;
};

} // namespace Tessel3D
