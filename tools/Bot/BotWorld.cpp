/*
 * Keeps CBotWorld's element map in step with server messages. Apply sends create and sync batches
 * through ForEachSizedRecord, which reads size-prefixed records one by one and counts a bad record
 * without undoing the good ones before it. Every other message goes through ApplyWhole, which
 * decodes the payload fully before touching state. A create record is split into header fields,
 * keyed data, the kind's create fields sized by MeasureCreateFields, and trailing sync data. A
 * sync batch only replaces the stored sync bytes of elements already known and counts how many
 * changed; entries naming an unknown element id are ignored, and the counters only grow.
 */
#include "Bot/BotWorld.h"

#include "Bot/BotMessages.h"
#include "Bot/PayloadReaders.h"
#include "Multiplayer/Transport/MessageIds.h"

#include <algorithm>
#include <functional>

using namespace Tessel3D;

namespace VortanBot
{

namespace
{

// Size of a record's element header: u32 type, i32 network id.
constexpr uint16_t ELEMENT_HEADER_SIZE = 8;

// Create fields every entity kind starts with: i32 model, u8 interior, u8 second byte.
constexpr size_t ENTITY_FIELDS = 6;
// A vehicle's u32 flags and u8 locked status, then its colours: four u32 RGB
// colours with flag bit 1, else four u8 indices.
constexpr size_t VEHICLE_FLAGS = 5;
constexpr uint32_t VEHICLE_RGB_COLOURS = 2;
constexpr size_t TRAIN_FIELDS = 2; // u8 train flags, u8 track
constexpr size_t POSITION_FIELDS = 12;

// Bytes of the kind's create fields at the start of the data after the base
// create data; a kind the bot does not know takes them all. False when the
// fields do not fit.
bool MeasureCreateFields(uint32_t type, const uint8_t* pData, size_t size, size_t& fields)
{
    // Kinds are matched by exact type id, not by their bits, so any type id outside this list
    // takes the default.
    switch (type)
    {
    case ELEMENT_TYPE_ENTITY:
    case ELEMENT_TYPE_PHYSICAL:
    case ELEMENT_TYPE_OBJECT:
    case ELEMENT_TYPE_BUILDING:
        fields = ENTITY_FIELDS;
        break;
    case ELEMENT_TYPE_PED:
    case ELEMENT_TYPE_PLAYER:
        // Entity fields plus the i32 ped type: 10 bytes.
        fields = ENTITY_FIELDS + sizeof(int32_t); // ped type
        break;
    case ELEMENT_TYPE_VEHICLE:
    case ELEMENT_TYPE_TRAIN:
    {
        uint32_t flags;
        // The flags must fit before they are read at offset 6, and they are copied bytewise
        // because pData has no alignment.
        if (size < ENTITY_FIELDS + VEHICLE_FLAGS)
            return false;
        std::copy_n(pData + ENTITY_FIELDS, sizeof(flags), reinterpret_cast<uint8_t*>(&flags));
        // With the RGB bit (value 2) set a vehicle takes 6 + 5 + 16 = 27 bytes, otherwise 6 + 5 +
        // 4 = 15; a train adds 2, giving 29 or 17.
        fields = ENTITY_FIELDS + VEHICLE_FLAGS + (flags & VEHICLE_RGB_COLOURS ? 4 * sizeof(uint32_t) : 4);
        fields += type == ELEMENT_TYPE_TRAIN ? TRAIN_FIELDS : 0;
        break;
    }
    case ELEMENT_TYPE_BLIP:
        // Blip: 12 + 2 + 4 = 18 bytes; the pickup below is 12 + 4 + 1 + 4 = 21 and the marker 12 +
        // 4 = 16.
        fields = POSITION_FIELDS + 2 + sizeof(uint32_t); // flag byte, size, value
        break;
    case ELEMENT_TYPE_PICKUP:
        fields = POSITION_FIELDS + sizeof(int32_t) + 1 + sizeof(int32_t); // model, type, value
        break;
    case ELEMENT_TYPE_MARKER:
        fields = POSITION_FIELDS + sizeof(float); // size
        break;
    case ELEMENT_TYPE_DUMMY:
        fields = 0; // a dummy's position stays on the server
        break;
    default:
        // All remaining bytes become create fields, so the element's sync data stays empty.
        fields = size;
        break;
    }
    // This final check covers every fixed-size kind; the vehicle case has only proved that its
    // flags were readable.
    return fields <= size;
}

// Stores each value; a nil value removes its key.
void SetData(SBotElement& element, std::vector<KeyedValue>& entries)
{
    for (auto& [key, value] : entries)
    {
        // value is never null here, because ReadTypedValue fails rather than return a null
        // argument.
        if (value->IsNil())
            element.m_Data.erase(key);
        else
            element.m_Data[key] = std::move(value);
    }
}

// One record of a create batch: element header, base create data, the kind's
// create fields and the sync data.
bool ReadCreateRecord(const uint8_t* pRecord, uint16_t size, int32_t& id, SBotElement& element)
{
    CMemoryStream stream(pRecord, size);
    std::vector<KeyedValue> data;
    // The first two reads are the 8-byte element header; the element is a fresh local, so a
    // failure here stores nothing.
    if (!ReadValue(&stream, element.m_Type) || !ReadValue(&stream, id) || !ReadValue(&stream, element.m_Syncer) ||
        !ReadValue(&stream, element.m_ParentId) || !ReadValue(&stream, element.m_Dimension) ||
        !ReadString(&stream, element.m_Name) || !ReadRecords<uint16_t>(&stream, data, ReadKeyedValue))
        return false;
    // Applied to an empty map, so nil values only skip their keys.
    SetData(element, data);
    const uint8_t* pRest = pRecord + stream.Tell();
    size_t rest = size - stream.Tell();
    size_t fields;
    // Whatever follows the kind's fields is taken as sync data, which ApplySyncBatch later
    // compares against.
    if (!MeasureCreateFields(element.m_Type, pRest, rest, fields))
        return false;
    element.m_CreateData.assign(pRest, pRest + fields);
    element.m_SyncData.assign(pRest + fields, pRest + rest);
    return true;
}

// Walks a batch of size-prefixed records (u16 count, then u16 size and the record
// each), handing each record's bytes to the visitor, which says whether it could
// read them. A record the payload cannot hold, or one without an element header,
// ends the batch.
void ForEachSizedRecord(const SBotMessage& message, uint64_t& malformed,
                        const std::function<bool(const uint8_t*, uint16_t)>& visit)
{
    CMemoryStream stream(message.m_Payload.data(), message.m_Payload.size());
    uint16_t count;
    // A missing count makes the whole message count as one malformed.
    if (!ReadValue(&stream, count))
    {
        ++malformed;
        return;
    }
    for (uint16_t i = 0; i < count; ++i)
    {
        uint16_t size;
        // A size under the header or beyond the unread bytes ends the batch: with count 2, a first
        // record of 20 bytes and a second claiming 50 with 30 left, the first stays applied, one
        // malformed is counted and the rest is dropped.
        if (!ReadValue(&stream, size) || size < ELEMENT_HEADER_SIZE || size > stream.GetSize() - stream.Tell())
        {
            ++malformed;
            return;
        }
        // A visitor failure is counted but the batch goes on, since the size still locates the
        // next record.
        if (!visit(message.m_Payload.data() + stream.Tell(), size))
            ++malformed;
        // Skips by the declared size, however much the visitor read.
        stream.Seek(size, SEEK_ORIGIN_CURRENT);
    }
    // Bytes after the last counted record count as one more malformed.
    if (stream.Tell() != stream.GetSize())
        ++malformed;
}

struct SIdValue
{
    int32_t m_Id = -1;
    int32_t m_Value = -1;
};

bool ReadIdValue(Stream* pStream, SIdValue& entry)
{
    return ReadValue(pStream, entry.m_Id) && ReadValue(pStream, entry.m_Value);
}

bool ReadId(Stream* pStream, int32_t& id)
{
    return ReadValue(pStream, id);
}

struct SIdName
{
    int32_t m_Id = -1;
    std::string m_Name;
};

bool ReadIdName(Stream* pStream, SIdName& entry)
{
    return ReadValue(pStream, entry.m_Id) && ReadString(pStream, entry.m_Name);
}

struct SIdData
{
    int32_t m_Id = -1;
    std::vector<KeyedValue> m_Entries;
};

bool ReadIdData(Stream* pStream, SIdData& entry)
{
    return ReadValue(pStream, entry.m_Id) && ReadRecords<uint16_t>(pStream, entry.m_Entries, ReadKeyedValue);
}

// Decodes a whole message of counted entries, then applies each entry.
template <class Entry, class ReadEntry, class ApplyEntry>
bool DecodeAndApply(const SBotMessage& message, ReadEntry readEntry, ApplyEntry applyEntry)
{
    std::vector<Entry> entries;
    // The u16-counted batch is fully decoded before the first entry is applied.
    if (!DecodeWhole(message, [&](Stream* pStream) { return ReadRecords<uint16_t>(pStream, entries, readEntry); }))
        return false;
    for (Entry& entry : entries)
        applyEntry(entry);
    return true;
}

} // namespace

const SBotElement* CBotWorld::Find(int32_t id) const
{
    auto found = m_Elements.find(id);
    return found == m_Elements.end() ? nullptr : &found->second;
}

void CBotWorld::Apply(const SBotMessage& message)
{
    switch (message.m_Id)
    {
    case MSG_ELEMENT_CREATE:
        ApplyCreateBatch(message);
        return;
    case MSG_ELEMENT_SYNC:
        ApplySyncBatch(message);
        return;
    default:
        // Create and sync batches count their own faults; only a failed whole-message decode is
        // counted here.
        if (!ApplyWhole(message))
            ++m_Malformed;
        return;
    }
}

void CBotWorld::ApplyCreateBatch(const SBotMessage& message)
{
    ForEachSizedRecord(message, m_Malformed,
                       [this](const uint8_t* pRecord, uint16_t size)
                       {
                           int32_t id;
                           SBotElement element;
                           if (!ReadCreateRecord(pRecord, size, id, element))
                               return false;
                           // An existing id is replaced wholesale, including its data and sync
                           // bytes.
                           m_Elements[id] = std::move(element);
                           return true;
                       });
}

void CBotWorld::ApplySyncBatch(const SBotMessage& message)
{
    ForEachSizedRecord(message, m_Malformed,
                       [this](const uint8_t* pRecord, uint16_t size)
                       {
                           int32_t id;
                           // The id sits after the u32 type; ForEachSizedRecord has already
                           // ensured the 8-byte header is present.
                           std::copy_n(pRecord + sizeof(uint32_t), sizeof(id), reinterpret_cast<uint8_t*>(&id));
                           SBotElement* pElement = FindMutable(id);
                           if (!pElement)
                               return true; // not created here: nothing to keep
                           std::vector<uint8_t>& sync = pElement->m_SyncData;
                           // Only records for known elements are counted; the four-iterator equal
                           // also treats a length change as a difference, so sync bytes of another
                           // size count as an update.
                           ++m_SyncRecords;
                           if (!std::equal(sync.begin(), sync.end(), pRecord + ELEMENT_HEADER_SIZE, pRecord + size))
                           {
                               ++m_SyncUpdates;
                               sync.assign(pRecord + ELEMENT_HEADER_SIZE, pRecord + size);
                           }
                           return true;
                       });
}

SBotElement* CBotWorld::FindMutable(int32_t id)
{
    // Reuses Find's lookup; the map is not const on this path, so writing through the result is
    // allowed.
    return const_cast<SBotElement*>(Find(id));
}

bool CBotWorld::ApplyIdValues(const SBotMessage& message, int32_t SBotElement::*pField)
{
    // The member pointer picks the field, so syncer, parent and dimension share one decoder;
    // unknown ids are skipped.
    return DecodeAndApply<SIdValue>(message, ReadIdValue,
                                    [&](const SIdValue& entry)
                                    {
                                        if (SBotElement* pElement = FindMutable(entry.m_Id))
                                            pElement->*pField = entry.m_Value;
                                    });
}

bool CBotWorld::ApplyWhole(const SBotMessage& message)
{
    switch (message.m_Id)
    {
    case MSG_CONNECT_ACCEPTED:
    {
        SConnectAccepted accepted;
        if (!DecodeConnectAccepted(message, accepted))
            return false;
        // The u32 index is stored as i32, whose initial -1 means no index yet.
        m_ClientIndex = static_cast<int32_t>(accepted.m_ClientIndex);
        return true;
    }
    case MSG_OWN_PLAYER:
    {
        int32_t id;
        if (!DecodeOwnPlayer(message, id))
            return false;
        m_OwnPlayerId = id;
        return true;
    }
    case MSG_ELEMENT_DESTROY:
        // Destroying an unknown id is a no-op.
        return DecodeAndApply<int32_t>(message, ReadId, [this](int32_t id) { m_Elements.erase(id); });
    case MSG_ELEMENT_SYNCER:
        return ApplyIdValues(message, &SBotElement::m_Syncer);
    case MSG_ELEMENT_PARENT:
        return ApplyIdValues(message, &SBotElement::m_ParentId);
    case MSG_ELEMENT_DIMENSION:
        return ApplyIdValues(message, &SBotElement::m_Dimension);
    case MSG_ELEMENT_NAME:
        return DecodeAndApply<SIdName>(message, ReadIdName,
                                       [this](SIdName& entry)
                                       {
                                           if (SBotElement* pElement = FindMutable(entry.m_Id))
                                               pElement->m_Name = std::move(entry.m_Name);
                                       });
    case MSG_ELEMENT_DATA:
        return DecodeAndApply<SIdData>(message, ReadIdData,
                                       [this](SIdData& entry)
                                       {
                                           if (SBotElement* pElement = FindMutable(entry.m_Id))
                                               SetData(*pElement, entry.m_Entries);
                                       });
    case MSG_ELEMENT_DATA_CLEARED:
        return DecodeAndApply<int32_t>(message, ReadId,
                                       [this](int32_t id)
                                       {
                                           if (SBotElement* pElement = FindMutable(id))
                                               pElement->m_Data.clear();
                                       });
    case MSG_CLIENT_PLAYER:
        // Client index, then its player element or -1.
        return DecodeAndApply<SIdValue>(message, ReadIdValue,
                                        [this](const SIdValue& entry)
                                        {
                                            // The i32 read is reinterpreted as the u32 map key,
                                            // and -1 erases rather than stores.
                                            uint32_t client = static_cast<uint32_t>(entry.m_Id);
                                            if (entry.m_Value == -1)
                                                m_ClientPlayers.erase(client);
                                            else
                                                m_ClientPlayers[client] = entry.m_Value;
                                        });
    default:
        // Messages the world does not keep succeed, so they are not counted as malformed.
        return true;
    }
}

} // namespace VortanBot
