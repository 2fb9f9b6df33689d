/*
 * Tests CBotWorld by feeding it sequences of hand-built SBotMessage payloads and comparing a full
 * text dump of the resulting store. Writer lambdas put fields into a CUnlimitedStream, and
 * Counted, Batch, CreateRecord and SyncRecord assemble the payload shapes each message kind
 * expects. Describe renders the client index, own player, client-player map and the three
 * counters, then every element in id order with its data, create bytes and sync bytes in hex. Each
 * case starts from a fresh world and applies its messages in order, so later messages act on
 * elements created earlier in the same case.
 */
#include "Bot/BotWorld.h"
#include "Engine/Text.h"
#include "Multiplayer/Transport/MessageIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace Tessel3D;
using namespace VortanBot;

namespace
{

using Bytes = std::vector<uint8_t>;
using Writer = std::function<void(Stream*)>;

// Captures whatever the writer puts in the stream as a byte vector; it builds payloads and also
// re-serialises stored data values inside Describe.
Bytes Write(const Writer& write)
{
    CUnlimitedStream stream;
    write(&stream);
    return Bytes(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
}

SBotMessage Message(uint32_t id, const Writer& write)
{
    return {id, Write(write)};
}

// A u16 count, then i32 values (ids, or ids and values).
SBotMessage Counted(uint32_t id, uint16_t count, std::initializer_list<int32_t> values)
{
    // The count is written independently of the values, so a test can claim more entries than it
    // supplies, as Counted(MSG_ELEMENT_DESTROY, 2, {5}) does further down.
    return Message(id,
                   [&](Stream* s)
                   {
                       WriteValue(s, count);
                       for (int32_t value : values)
                           WriteValue(s, value);
                   });
}

// A batch of records, each behind its u16 size; the count written is the
// number of records unless given.
SBotMessage Batch(uint32_t id, const std::vector<Bytes>& records, std::optional<uint16_t> count = std::nullopt)
{
    // Overriding the count lets a batch claim more records than it holds, so the reader runs out
    // of payload partway through.
    return Message(id,
                   [&](Stream* s)
                   {
                       WriteValue(s, count.value_or(static_cast<uint16_t>(records.size())));
                       for (const Bytes& record : records)
                       {
                           WriteValue(s, static_cast<uint16_t>(record.size()));
                           s->Write(record.data(), record.size());
                       }
                   });
}

// Element header and base create data (syncer 2, no parent, dimension 0), one data
// entry when given, then the kind's fields and sync data as raw bytes.
Bytes CreateRecord(uint32_t type, int32_t id, const char* name, const Bytes& rest, const Writer& data = {})
{
    // Field order: type, id, syncer 2 as u32, parent -1, dimension 0, name, then a u16 data count
    // that is 1 only when a writer is given, that entry, and finally the raw rest bytes.
    return Write(
        [&](Stream* s)
        {
            WriteValue(s, type);
            WriteValue(s, id);
            WriteValue(s, uint32_t(2));
            WriteValue(s, int32_t(-1));
            WriteValue(s, int32_t(0));
            WriteString(s, name);
            WriteValue(s, uint16_t(data ? 1 : 0));
            if (data)
                data(s);
            s->Write(rest.data(), rest.size());
        });
}

// Only type and id precede the sync bytes; used in a create batch with empty sync, such a record
// stops before the base create fields.
Bytes SyncRecord(uint32_t type, int32_t id, const Bytes& sync)
{
    Bytes record = Write(
        [&](Stream* s)
        {
            WriteValue(s, type);
            WriteValue(s, id);
        });
    record.insert(record.end(), sync.begin(), sync.end());
    return record;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes joined;
    for (const Bytes& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// Entity fields (model 400 = 0x190, interior 1, second byte 0).
const Bytes ENTITY = {0x90, 0x01, 0, 0, 1, 0};
// Vehicle fields after the entity's: flags, locked status, four colour indices.
const Bytes VEHICLE_INDEXED = {0, 0, 0, 0, 1, 3, 4, 5, 6};
// The train case expects these bytes plus 1,2 as create data, with SYNC left as its sync data.
const Bytes VEHICLE_RGB = {2, 0, 0, 0, 1, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
// Pickup fields: position, model, type, value.
const Bytes PICKUP = {0, 0, 0x80, 0x3f, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40, 0xde, 4, 0, 0, 2, 0, 0, 0, 0};
// These marker bytes should land in m_SyncData for known kinds, but in the create data of the
// unknown type 77.
const Bytes SYNC = {0xa1, 0xa2, 0xa3};

// An empty vector gives an empty string, which is why elements without sync data print as "sync
// \n".
std::string Hex(const Bytes& bytes)
{
    std::string text;
    for (uint8_t byte : bytes)
        text += FormatString("%02x", byte);
    return text;
}

// The whole store, one line per element in id order.
std::string Describe(const CBotWorld& world)
{
    // With nothing applied, both the index and the own player print as -1 and the counters as 0,
    // matching the none line below.
    std::string text = FormatString("client %d own %d players", world.GetClientIndex(), world.GetOwnPlayerId());
    for (const auto& [client, id] : world.GetClientPlayers())
        text += FormatString(" %u:%d", client, id);
    text += FormatString(" records %llu updates %llu malformed %llu\n",
                         static_cast<unsigned long long>(world.GetSyncRecordCount()),
                         static_cast<unsigned long long>(world.GetSyncUpdateCount()),
                         static_cast<unsigned long long>(world.GetMalformedCount()));
    std::vector<int32_t> ids;
    for (const auto& [id, element] : world.GetElements())
        ids.push_back(id);
    // Elements are sorted by id so the dump does not depend on the iteration order of GetElements.
    std::sort(ids.begin(), ids.end());
    for (int32_t id : ids)
    {
        // Each id comes from GetElements, so Find is expected to succeed for it.
        const SBotElement& e = *world.Find(id);
        text += FormatString("%d type %u syncer %d parent %d dim %d name '%s' data {", id, e.m_Type, e.m_Syncer,
                             e.m_ParentId, e.m_Dimension, e.m_Name.c_str());
        // Each entry prints as key, the value's type number and the hex of what the value writes;
        // for example, integer 7 appears as 07000000.
        for (const auto& [key, value] : e.m_Data)
            text += FormatString(" %s=%u:%s", key.c_str(), value->GetType(),
                                 Hex(Write([&](Stream* s) { value->Write(s); })).c_str());
        text += FormatString(" } create %s sync %s\n", Hex(e.m_CreateData).c_str(), Hex(e.m_SyncData).c_str());
    }
    return text;
}

// One data entry: a key, a type byte and a 32-bit id. Callers write the u16 entry count in front
// of it.
const Writer OWNER_DATA = [](Stream* s)
{
    WriteString(s, "owner");
    WriteValue(s, uint8_t(ARGUMENT_NETOBJECT));
    WriteValue(s, int32_t(9));
};

// Two elements to act on: a vehicle (id 5) and a pickup (id 6).
SBotMessage TwoElements()
{
    return Batch(MSG_ELEMENT_CREATE,
                 {CreateRecord(ELEMENT_TYPE_VEHICLE, 5, "car", Join({ENTITY, VEHICLE_INDEXED, SYNC})),
                  CreateRecord(ELEMENT_TYPE_PICKUP, 6, "", PICKUP)});
}

struct SWorldCase
{
    const char* m_Name;
    std::vector<SBotMessage> m_Messages;
    std::string m_Expected;
};

std::vector<SWorldCase> WorldCases()
{
    // The header line of a world that no message has changed.
    const std::string none = "client -1 own -1 players records 0 updates 0 malformed 0\n";
    // The vehicle's create data is ENTITY followed by VEHICLE_INDEXED, and its sync data is
    // exactly SYNC.
    const std::string car = "5 type 142 syncer 2 parent -1 dim 0 name 'car' data { } create 900100000100"
                            "000000000103040506 sync a1a2a3\n";
    // Pickups keep all of PICKUP as create data and have no sync data.
    const std::string pickup = "6 type 4098 syncer 2 parent -1 dim 0 name '' data { } create 0000803f00000040000040"
                               "40de0400000200000000 sync \n";
    // In the destroy case, id 40 names no element and is ignored while 6 is removed. In the
    // client-player case, the pairs are client then player; client 4 is set to 13 and then to -1,
    // so only 3:12 remains.
    return {
        {"create batch splits each kind's create fields from its sync data; an unknown kind keeps all raw",
         {Batch(MSG_ELEMENT_CREATE,
                {CreateRecord(ELEMENT_TYPE_VEHICLE, 5, "car", Join({ENTITY, VEHICLE_INDEXED, SYNC})),
                 CreateRecord(ELEMENT_TYPE_TRAIN, 7, "", Join({ENTITY, VEHICLE_RGB, {1, 2}, SYNC}), OWNER_DATA),
                 CreateRecord(ELEMENT_TYPE_PLAYER, 8, "Ann", Join({ENTITY, {0, 0, 0, 0}, SYNC})),
                 CreateRecord(77, 9, "", SYNC)})},
         none + car +
             "7 type 2190 syncer 2 parent -1 dim 0 name '' data { owner=6:09000000 } create 900100000100"
             "0200000001010000000200000003000000040000000102 sync a1a2a3\n"
             "8 type 94 syncer 2 parent -1 dim 0 name 'Ann' data { } create 90010000010000000000 sync a1a2a3\n"
             "9 type 77 syncer 2 parent -1 dim 0 name '' data { } create a1a2a3 sync \n"},
        {"destroy batch removes the ids it names",
         {TwoElements(), Counted(MSG_ELEMENT_DESTROY, 2, {6, 40})},
         none + car},
        {"sync batch replaces known elements' sync data and counts new data apart",
         {TwoElements(),
          Batch(MSG_ELEMENT_SYNC, {SyncRecord(ELEMENT_TYPE_VEHICLE, 5, {1, 2}), SyncRecord(ELEMENT_TYPE_PED, 40, {3})}),
          Batch(MSG_ELEMENT_SYNC, {SyncRecord(ELEMENT_TYPE_VEHICLE, 5, {1, 2})})},
         "client -1 own -1 players records 2 updates 1 malformed 0\n" + car.substr(0, car.rfind("sync")) +
             "sync 0102\n" + pickup},
        {"syncer, parent, dimension, name and data messages change the element they name",
         {TwoElements(), Counted(MSG_ELEMENT_SYNCER, 1, {5, -1}), Counted(MSG_ELEMENT_PARENT, 1, {6, 5}),
          Counted(MSG_ELEMENT_DIMENSION, 1, {6, 3}),
          Message(MSG_ELEMENT_NAME,
                  [](Stream* s)
                  {
                      // Two entries of id then name: element 5 gets an empty name and 6 gets
                      // "gift".
                      WriteValue(s, uint16_t(2));
                      WriteValue(s, int32_t(5));
                      WriteString(s, "");
                      WriteValue(s, int32_t(6));
                      WriteString(s, "gift");
                  }),
          Message(MSG_ELEMENT_DATA,
                  [](Stream* s)
                  {
                      // Per element: the id, a u16 entry count, then the entries. Element 6 first
                      // gets owner and then owner as ARGUMENT_NIL, and the expected dump shows it
                      // with no data, so a nil value removes the key.
                      WriteValue(s, uint16_t(2));
                      WriteValue(s, int32_t(5));
                      WriteValue(s, uint16_t(1));
                      WriteString(s, "fuel");
                      WriteValue(s, uint8_t(ARGUMENT_INTEGER));
                      WriteValue(s, int32_t(7));
                      WriteValue(s, int32_t(6));
                      WriteValue(s, uint16_t(2));
                      OWNER_DATA(s);
                      WriteString(s, "owner");
                      WriteValue(s, uint8_t(ARGUMENT_NIL));
                  })},
         none + "5 type 142 syncer -1 parent -1 dim 0 name '' data { fuel=4:07000000 } create 900100000100"
                "000000000103040506 sync a1a2a3\n"
                "6 type 4098 syncer 2 parent 5 dim 3 name 'gift' data { } create 0000803f00000040000040"
                "40de0400000200000000 sync \n"},
        {"data cleared empties the element's data",
         {Batch(MSG_ELEMENT_CREATE, {CreateRecord(ELEMENT_TYPE_PICKUP, 6, "", PICKUP, OWNER_DATA)}),
          Counted(MSG_ELEMENT_DATA_CLEARED, 1, {6})},
         none + pickup},
        {"connect acceptance, own player and client players",
         {Message(MSG_CONNECT_ACCEPTED,
                  [](Stream* s)
                  {
                      // The first u32 becomes the client index 3 in the expected dump.
                      WriteValue(s, uint32_t(3));
                      WriteValue(s, uint16_t(22000));
                      WriteString(s, "");
                      WriteValue(s, uint16_t(30));
                      WriteValue(s, uint8_t(0));
                      WriteValue(s, uint8_t(1));
                  }),
          Message(MSG_OWN_PLAYER, [](Stream* s) { WriteValue(s, int32_t(12)); }),
          Counted(MSG_CLIENT_PLAYER, 3, {3, 12, 4, 13, 4, -1})},
         "client 3 own 12 players 3:12 records 0 updates 0 malformed 0\n"},
        {"malformed create records are skipped and counted; the rest of the batch is read",
         {Batch(MSG_ELEMENT_CREATE,
                {SyncRecord(ELEMENT_TYPE_PICKUP, 1, {}),                               // base cut short
                 CreateRecord(ELEMENT_TYPE_VEHICLE, 2, "", Join({ENTITY, {2, 0, 0}})), // fields cut short
                 CreateRecord(ELEMENT_TYPE_PICKUP, 3, "", {1, 2}),                     // fields cut short
                 CreateRecord(ELEMENT_TYPE_PICKUP, 4, "", PICKUP,
                              [](Stream* s)
                              {
                                  // A data entry whose type byte is ARGUMENT_TYPE_COUNT, outside
                                  // the argument types, makes record 4 malformed. Together with
                                  // the three cut records that gives a malformed count of 4, and
                                  // pickup 6 after them is still created.
                                  WriteString(s, "bad");
                                  WriteValue(s, uint8_t(ARGUMENT_TYPE_COUNT));
                              }),
                 CreateRecord(ELEMENT_TYPE_PICKUP, 6, "", PICKUP)})},
         "client -1 own -1 players records 0 updates 0 malformed 4\n" + pickup},
        {"a record the payload cannot hold, or shorter than its header, ends the batch",
         {Batch(MSG_ELEMENT_CREATE, {CreateRecord(ELEMENT_TYPE_PICKUP, 6, "", PICKUP)}, 2),
          Batch(MSG_ELEMENT_SYNC, {Bytes{1, 2, 3}, SyncRecord(ELEMENT_TYPE_PICKUP, 6, {9})}),
          Message(MSG_ELEMENT_SYNC, [](Stream* s) { WriteValue(s, uint8_t(1)); })},
         "client -1 own -1 players records 0 updates 0 malformed 3\n" + pickup},
        {"malformed whole messages change nothing",
         {TwoElements(), Message(MSG_OWN_PLAYER, [](Stream* s) { WriteValue(s, uint16_t(7)); }),
          Counted(MSG_ELEMENT_DESTROY, 2, {5}), Counted(MSG_ELEMENT_SYNCER, 2, {5, 1}),
          Message(MSG_ELEMENT_NAME,
                  [](Stream* s)
                  {
                      // Each of the five messages in this case fails somewhere: an own-player
                      // payload that is too short, a destroy and a syncer that claim two entries
                      // but hold one, this name and the data below. Element 5 survives even though
                      // the first destroy id could be read, so a failing message applies none of
                      // its entries.
                      WriteValue(s, uint16_t(1));
                      WriteValue(s, int32_t(5));
                      // A varint 40 stands where the name should be, with nothing after it, so
                      // reading the name runs past the end of the payload.
                      WriteVarUInt(s, 40);
                  }),
          Message(MSG_ELEMENT_DATA,
                  [](Stream* s)
                  {
                      WriteValue(s, uint16_t(1));
                      WriteValue(s, int32_t(5));
                      WriteValue(s, uint16_t(1));
                      WriteString(s, "k");
                      // Type byte 200 is not an argument type, so element 5 keeps its empty data.
                      WriteValue(s, uint8_t(200));
                  })},
         "client -1 own -1 players records 0 updates 0 malformed 5\n" + car + pickup},
    };
}

// In the batch-ending case, three failures give malformed 3: the second record that a count of 2
// promises, the three-byte sync record shorter than its type and id, and a one-byte sync message
// too short for its count. The valid sync record for 6 after the short one is never read, so the
// pickup's sync stays empty.
TEST(BotWorldTest, MessagesBuildTheStore)
{
    for (const SWorldCase& test : WorldCases())
    {
        CBotWorld world;
        for (const SBotMessage& message : test.m_Messages)
            world.Apply(message);
        // Describe dumps the whole store, so any stray change to an element or counter shows up as
        // a text difference.
        EXPECT_EQ(Describe(world), test.m_Expected) << test.m_Name;
    }
}

} // namespace
