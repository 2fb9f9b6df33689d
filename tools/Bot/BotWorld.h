#pragma once
// What a headless client knows of the replicated world: the elements the server
// created for it, kept up to date by the element messages (create, destroy, sync,
// syncer, parent, name, data, dimension), its own player and the players of the
// other clients. Malformed messages and records are skipped and counted.

#include "Bot/BotClient.h"
#include "Engine/Arguments.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace VortanBot
{

// Type ids of the element kinds; each carries the bits of the kinds it derives from.
enum EElementType : uint32_t
{
    ELEMENT_TYPE_ENTITY = 6,
    ELEMENT_TYPE_PHYSICAL = 14,
    ELEMENT_TYPE_PED = 30,
    ELEMENT_TYPE_PLAYER = 94,
    ELEMENT_TYPE_VEHICLE = 142,
    ELEMENT_TYPE_BLIP = 258,
    ELEMENT_TYPE_OBJECT = 526,
    ELEMENT_TYPE_BUILDING = 1030,
    ELEMENT_TYPE_TRAIN = 2190,
    ELEMENT_TYPE_PICKUP = 4098,
    ELEMENT_TYPE_MARKER = 8194,
    ELEMENT_TYPE_DUMMY = 16386,
};

struct SBotElement
{
    uint32_t m_Type = 0;
    int32_t m_Syncer = -1; // client index, -1 for none
    int32_t m_ParentId = -1;
    int32_t m_Dimension = 0;
    std::string m_Name;
    std::map<std::string, Tessel3D::TRef<Tessel3D::CArgument>> m_Data;
    // The kind's create fields after the base create data; for a kind the bot does
    // not know, every byte after the base (its sync data is then unknown).
    std::vector<uint8_t> m_CreateData;
    // The element's latest sync data, from its create record or a sync batch.
    std::vector<uint8_t> m_SyncData;
};

class CBotWorld
{
public:
    // Applies a message from the server when it is one the world keeps (the connect
    // acceptance gives the own client index); others are ignored.
    void Apply(const SBotMessage& message);

    const std::unordered_map<int32_t, SBotElement>& GetElements() const { return m_Elements; }
    const SBotElement* Find(int32_t id) const;
    // For a world without a server (load against a bare relay): the element as if
    // the server had created it.
    void AddElement(int32_t id, SBotElement element) { m_Elements[id] = std::move(element); }

    int32_t GetClientIndex() const { return m_ClientIndex; }
    void SetClientIndex(int32_t index) { m_ClientIndex = index; }
    // The own player element's id, -1 while the server has not told it.
    int32_t GetOwnPlayerId() const { return m_OwnPlayerId; }
    void SetOwnPlayerId(int32_t id) { m_OwnPlayerId = id; }
    // Player element of each client that has one, by client index.
    const std::map<uint32_t, int32_t>& GetClientPlayers() const { return m_ClientPlayers; }

    // Sync records read for known elements, and those whose bytes changed.
    uint64_t GetSyncRecordCount() const { return m_SyncRecords; }
    uint64_t GetSyncUpdateCount() const { return m_SyncUpdates; }
    // Messages or records that were cut short, too long or otherwise unreadable.
    uint64_t GetMalformedCount() const { return m_Malformed; }

private:
    void ApplyCreateBatch(const SBotMessage& message);
    void ApplySyncBatch(const SBotMessage& message);
    // Decodes the whole payload first; a malformed message changes nothing.
    bool ApplyWhole(const SBotMessage& message);
    // Entries of an element id and an i32 value (syncer, parent, dimension).
    bool ApplyIdValues(const SBotMessage& message, int32_t SBotElement::*pField);
    SBotElement* FindMutable(int32_t id);

    std::unordered_map<int32_t, SBotElement> m_Elements;
    int32_t m_ClientIndex = -1;
    int32_t m_OwnPlayerId = -1;
    std::map<uint32_t, int32_t> m_ClientPlayers;
    uint64_t m_SyncRecords = 0;
    uint64_t m_SyncUpdates = 0;
    uint64_t m_Malformed = 0;
};

} // namespace VortanBot
