#pragma once
// A replicated element: something every client may see (a player, a vehicle, a
// pickup, ...). The element manager gives it a network id, creates it on the
// clients near it (streams it in) and removes it again, chooses one client as its
// syncer (the client whose game simulates it and reports its state) and mirrors its
// name, parent, dimension and data to the clients that have it. The element kinds
// of a game derive from it, set their type and add their create and sync data.

#include "Engine/Arguments.h"
#include "Engine/BaseObject.h"
#include "Engine/MathTypes.h"
#include "Multiplayer/NetMachines/NetMachine.h"
#include "Multiplayer/Transport/NetServer.h"
#include "Scripting/Resources/Resource.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace Tessel3D
{

class CNetObjectMgr;
class ReflectedClass;

// First flag byte.
constexpr uint8_t NETOBJECT_REGISTERED = 0x01;
constexpr uint8_t NETOBJECT_DELETING = 0x02;
constexpr uint8_t NETOBJECT_ON_ALL_DIMENSIONS = 0x04;
// The syncer was locked by the server; clients and the syncer search leave it.
constexpr uint8_t NETOBJECT_FORCED_SYNCER = 0x08;
// Without a syncer, the lowest client that has the element becomes it.
constexpr uint8_t NETOBJECT_FIND_SYNCER = 0x10;
constexpr uint8_t NETOBJECT_SEND_SYNC = 0x20;
// Streamed by distance from each client's player element.
constexpr uint8_t NETOBJECT_DISTANCE_STREAMING = 0x40;
// The syncer keeps the element whatever its distance.
constexpr uint8_t NETOBJECT_ALWAYS_EXIST_FOR_SYNCER = 0x80;
constexpr uint8_t NETOBJECT_DEFAULT_FLAGS = NETOBJECT_FIND_SYNCER | NETOBJECT_SEND_SYNC;

// Second flag byte.
constexpr uint8_t NETOBJECT2_DEFAULT_EXISTANCE = 0x01;
// Destroyed when the last client that has it lets it go.
constexpr uint8_t NETOBJECT2_TRANSIENT = 0x02;
// Not synced to clients that have its parent.
constexpr uint8_t NETOBJECT2_ONLY_SYNC_IF_DETACHED = 0x04;
constexpr uint8_t NETOBJECT2_NETWORKED = 0x08;
constexpr uint8_t NETOBJECT2_DEFAULT_FLAGS = NETOBJECT2_DEFAULT_EXISTANCE | NETOBJECT2_NETWORKED;

// Bits of an element's state for one client.
constexpr uint8_t NETOBJECT_CLIENT_CREATED = 0x01;    // streamed in: created on that client
constexpr uint8_t NETOBJECT_CLIENT_SYNC_FRESH = 0x02; // the syncer reported since that client was last sent a record
constexpr uint8_t NETOBJECT_CLIENT_EXISTS = 0x04;     // allowed to exist for that client
constexpr uint8_t NETOBJECT_CLIENT_DEFAULT = NETOBJECT_CLIENT_EXISTS;

// Slots of client state: one per client index.
constexpr int32_t NETOBJECT_CLIENT_SLOTS = 256;

// Positions from clients and scripts must be finite before they are stored.
inline bool IsFiniteVector(const Vector3D& vector)
{
    return std::isfinite(vector.x) && std::isfinite(vector.y) && std::isfinite(vector.z);
}

class CNetObject : public CBaseObject
{
public:
    static constexpr size_t MAX_CHILDREN = 8;
    // Free child slots are null.
    using Children = std::array<CNetObject*, MAX_CHILDREN>;

    // With no class, the manager's "Element" class.
    explicit CNetObject(CNetObjectMgr* pManager, ReflectedClass* pClass = nullptr);
    ~CNetObject() override;

    // An element value (its network id and a reference) resolving through the manager.
    CArgument* CreateArgument() override;

    // Detaches from the old parent and attaches to the new one (null: none). False
    // when unchanged, or when the new parent has no free child slot (the element is
    // then left without a parent). Clients that have the element learn the parent.
    virtual bool SetParent(CNetObject* pParent);
    // At unregistration: detached from its parent, children destroyed (a child that
    // refuses is detached), name given up.
    virtual void OnUnregister();
    // Create data from a client: syncer index, pending parent id, dimension, name, data.
    virtual bool ReadCreateData(Stream* pStream);
    virtual bool ReadSyncData(Stream* pStream);
    // Syncer index, parent id, dimension, name and data; kinds append their fields.
    virtual bool WriteCreateData(Stream* pStream);
    virtual bool WriteSyncData(Stream* pStream);
    virtual bool CanDestroy() const;
    // Sent to every client that has it except its syncer, unless it rides a parent
    // that client has while onlySyncIfDetached is set.
    virtual bool ShouldSendSyncTo(CNetMachine* pClient) const;
    virtual bool ShouldSync() const;
    virtual bool IsNetworked() const;
    virtual bool ExistsFor(CNetMachine* pClient) const;
    // Kinds without a position or rotation refuse (false).
    virtual bool SetPosition(const Vector3D& position);
    virtual bool GetPosition(Vector3D& position) const;
    virtual bool SetRotation(const Vector3D& rotation);
    virtual bool GetRotation(Vector3D& rotation) const;
    virtual void OnRegistered();

    CNetObjectMgr* GetManager() const { return m_pManager; }
    // Position in the manager's table while registered.
    uint64_t GetSlot() const { return m_Slot; }
    CResource* GetResource() const { return m_pResource.Get(); }
    void SetResource(CResource* pResource) { m_pResource = pResource; }

    uint32_t GetType() const { return m_Type; }
    // The type holds every bit of the mask.
    bool IsType(uint32_t mask) const { return (m_Type & mask) == mask; }

    int32_t GetId() const { return m_Id; }
    // Without a network id: not (or no longer) known to any client.
    bool IsLocal() const { return m_Id == INVALID_NETWORK_ID; }
    bool IsRegistered() const { return HasFlags(NETOBJECT_REGISTERED); }
    bool IsDeleting() const { return HasFlags(NETOBJECT_DELETING); }

    CNetMachine* GetSyncer() const { return m_pSyncer.Get(); }
    // Null takes the syncer away (and the lock). Clients that have the element learn
    // the new syncer when it changes.
    void SetSyncer(CNetMachine* pClient, bool bLock);
    // The client at the index (none for -1 or past 255); nothing while the syncer is locked.
    void SetSyncerByIndex(int32_t index);

    // Parent id read from create data, linked at registration.
    int32_t GetPendingParentId() const { return m_PendingParentId; }
    void SetPendingParentId(int32_t id) { m_PendingParentId = id; }

    int32_t GetDimension() const { return m_Dimension; }
    void SetDimension(int32_t dimension);
    // The parent's dimension when it has a parent, else its own.
    int32_t GetEffectiveDimension() const;

    CNetObject* GetParent() const { return m_pParent; }
    const Children& GetChildren() const { return m_Children; }
    size_t GetChildCount() const { return m_ChildCount; }

    // Empty when unnamed. The name index maps a name to the element that took it last.
    const std::string& GetName() const { return m_Name; }
    void SetName(std::string_view name);

    // Engine time of the last create or sync data read or written.
    uint64_t GetLastUpdate() const { return m_LastUpdateMs; }

    uint8_t GetFlags() const { return m_Flags; }
    bool HasFlags(uint8_t flags) const { return (m_Flags & flags) == flags; }
    void SetFlags(uint8_t flags, bool bSet) { m_Flags = bSet ? (m_Flags | flags) : (m_Flags & ~flags); }
    uint8_t GetFlags2() const { return m_Flags2; }
    bool HasFlags2(uint8_t flags) const { return (m_Flags2 & flags) == flags; }
    void SetFlags2(uint8_t flags, bool bSet) { m_Flags2 = bSet ? (m_Flags2 | flags) : (m_Flags2 & ~flags); }

    // The lowest client index the element is streamed in for, or -1.
    int32_t GetOwner() const { return m_Owner; }
    uint8_t GetClientState(int32_t index) const { return m_ClientState[index]; }
    bool IsCreatedFor(int32_t index) const;
    bool IsCreatedFor(const CNetMachine* pClient) const { return pClient && IsCreatedFor(pClient->GetIndex()); }
    bool IsSyncFreshFor(int32_t index) const;
    bool GetExistsFor(int32_t index) const;
    void SetExistsFor(int32_t index, bool bExists);
    // Allowed to exist for every client again.
    void ClearExistsFor();
    // The syncer reported: every client has fresh sync data to receive.
    void MarkSyncFresh();

    float GetStreamInDistance() const { return m_StreamInDistance; }
    void SetStreamInDistance(float distance) { m_StreamInDistance = distance; }
    float GetStreamOutDistance() const { return m_StreamOutDistance; }
    void SetStreamOutDistance(float distance) { m_StreamOutDistance = distance; }

    // Element data, mirrored to the clients that have the element when sync is set.
    // A null or nil value removes the key; a value without a wire form or that
    // cannot be copied is refused (false).
    const CArgumentMap& GetData() const { return m_Data; }
    bool SetData(std::string_view key, const CArgument* pValue, bool bSync);
    bool RemoveData(std::string_view key);
    void RemoveAllData();

    // Sends to every joined client the element is streamed in for; nothing (false)
    // without a network id.
    bool SendToStreamedIn(CUnlimitedStream* pPacket, int priority = NET_PRIORITY_LOW, int flags = NET_SEND_RELIABLE,
                          uint8_t channel = 0) const;

protected:
    void SetType(uint32_t type) { m_Type = type; }
    // Stamps the last-update time.
    void Touch();

private:
    friend class CNetObjectMgr;

    // Whether the element is somewhere above this one.
    bool IsAncestor(const CNetObject* pObject) const;
    // Leaves the parent's child table without telling anyone.
    void Detach();
    // Message 15 (parent), 22 (one data entry) to the clients that have the element.
    void SendParent() const;
    void SendData(std::string_view key, const CArgument* pValue) const;
    void ClearSyncFresh(int32_t index);

    CNetObjectMgr* m_pManager;
    TWeakRef<CResource> m_pResource;
    uint32_t m_Type = 0;
    uint64_t m_Slot = 0;
    int32_t m_Id = INVALID_NETWORK_ID;
    // Weak: a client record that goes never leaves a dangling syncer behind.
    TWeakRef<CNetMachine> m_pSyncer;
    int32_t m_PendingParentId = INVALID_NETWORK_ID;
    int32_t m_Dimension = 0;
    CNetObject* m_pParent = nullptr;
    Children m_Children{};
    size_t m_ChildCount = 0;
    std::string m_Name;
    uint64_t m_LastUpdateMs = 0;
    uint8_t m_Flags = NETOBJECT_DEFAULT_FLAGS;
    uint8_t m_Flags2 = NETOBJECT2_DEFAULT_FLAGS;
    int32_t m_Owner = INVALID_CLIENT_ID;
    std::array<uint8_t, NETOBJECT_CLIENT_SLOTS> m_ClientState;
    float m_StreamInDistance = 0.0f;
    float m_StreamOutDistance = std::numeric_limits<float>::infinity();
    CArgumentMap m_Data;
};

} // namespace Tessel3D
