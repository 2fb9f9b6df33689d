/*
 * Tests the bot's message decoders by encoding sample payloads with the same stream writers the
 * server uses and checking that each decoder reads them back. WellFormedMessages pairs each
 * encoded message with a lambda that decodes it and compares the fields. One test expects every
 * case to decode. Another expects every case to fail once its payload loses its last byte or gains
 * a trailing zero. A last test gives a file list a count far beyond its payload.
 */
#include "Bot/BotMessages.h"
#include "Multiplayer/Transport/MessageIds.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Tessel3D;
using namespace VortanBot;

namespace
{

// Builds a payload with the stream helpers, as the server writes it.
SBotMessage Build(uint32_t id, const std::function<void(Stream*)>& write)
{
    // The unlimited stream grows as the writer appends, so the payload can be any size; its bytes
    // are then copied into the message vector.
    CUnlimitedStream stream;
    write(&stream);
    return {id, std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize())};
}

// Writes one client description in the layout the client list and client joined cases share: a
// flags byte, a byte the checks never inspect, a player element id of -1, the name, then one data
// entry whose key is "score" and whose value is an integer argument of 5.
void WriteDescription(Stream* pStream, uint8_t flags, const char* name)
{
    // The flags decide the administrator and console fields: 3 gives both, while 0, as in the
    // client joined case, gives neither.
    WriteValue(pStream, flags);
    WriteValue(pStream, uint8_t(1));
    WriteValue(pStream, int32_t(-1));
    WriteString(pStream, name);
    WriteValue(pStream, uint16_t(1));
    WriteString(pStream, "score");
    WriteValue(pStream, uint8_t(ARGUMENT_INTEGER));
    WriteValue(pStream, int32_t(5));
}

// One decoding scenario: a label for failure traces, the encoded message, and a check that holds
// only when decoding succeeds and every compared field matches.
struct SDecodeCase
{
    const char* m_Name;
    SBotMessage m_Message;
    // Reports false whether the decoder refuses the payload or a decoded field differs, so the
    // failure tests cannot tell these two apart.
    std::function<bool(const SBotMessage&)> m_Decode;
};

// Built anew on each call, so each test mutates its own copies of the messages.
std::vector<SDecodeCase> WellFormedMessages()
{
    return {
        {"file list",
         Build(MSG_FILE_CHECK,
               [](Stream* s)
               {
                   // A 32-bit path count of 2 comes before the strings; the backslash in the first
                   // path must survive decoding unchanged.
                   WriteValue(s, uint32_t(2));
                   WriteString(s, "data\\a.dat");
                   WriteString(s, "b.img");
               }),
         [](const SBotMessage& m)
         {
             std::vector<std::string> paths;
             return DecodeFileList(m, paths) && paths == std::vector<std::string>{"data\\a.dat", "b.img"};
         }},
        {"cvars",
         Build(MSG_CVARS,
               [](Stream* s)
               {
                   WriteValue(s, uint16_t(1));
                   // A variable-length unsigned value precedes the name and value strings; the
                   // check ignores it.
                   WriteVarUInt(s, 11);
                   WriteString(s, "name");
                   WriteString(s, "value");
               }),
         [](const SBotMessage& m)
         {
             CVarList cvars;
             return DecodeCVars(m, cvars) && cvars == CVarList{{"name", "value"}};
         }},
        {"connect accepted",
         Build(MSG_CONNECT_ACCEPTED,
               [](Stream* s)
               {
                   WriteValue(s, uint32_t(3));
                   WriteValue(s, uint16_t(22000));
                   WriteString(s, "http://h/");
                   WriteValue(s, uint16_t(100));
                   // This byte sits between the sync interval and the sync method and is not
                   // compared.
                   WriteValue(s, uint8_t(0));
                   WriteValue(s, uint8_t(1));
               }),
         [](const SBotMessage& m)
         {
             SConnectAccepted a;
             return DecodeConnectAccepted(m, a) && a.m_ClientIndex == 3 && a.m_HttpPort == 22000 &&
                    a.m_HttpUrl == "http://h/" && a.m_SyncInterval == 100 && a.m_SyncMethod == 1;
         }},
        {"game mode", Build(MSG_GAME_MODE, [](Stream* s) { WriteString(s, "Freeroam"); }),
         [](const SBotMessage& m)
         {
             std::string text;
             return DecodeText(m, text) && text == "Freeroam";
         }},
        {"client list",
         Build(MSG_CLIENT_LIST,
               [](Stream* s)
               {
                   WriteValue(s, uint16_t(1));
                   // The list carries a maximum player count of 32 before a client index of 0 and
                   // the description.
                   WriteValue(s, uint16_t(32));
                   WriteValue(s, uint32_t(0));
                   WriteDescription(s, 3, "Al");
               }),
         [](const SBotMessage& m)
         {
             SClientList list;
             if (!DecodeClientList(m, list) || list.m_MaxPlayers != 32 || list.m_Clients.size() != 1)
                 return false;
             const SClientDescription& c = list.m_Clients[0];
             int32_t score = 0;
             // The -1 player element id written by WriteDescription must come back as a signed
             // value, not a wrapped unsigned one.
             return c.m_Name == "Al" && c.m_bAdministrator && c.m_bConsole && c.m_PlayerElementId == -1 &&
                    c.m_Data.size() == 1 && c.m_Data[0].first == "score" && c.m_Data[0].second->ToNumber(score) &&
                    score == 5;
         }},
        {"client joined",
         Build(MSG_CLIENT_JOINED,
               [](Stream* s)
               {
                   WriteValue(s, uint16_t(1));
                   WriteValue(s, uint32_t(4));
                   WriteDescription(s, 0, "Bo");
               }),
         [](const SBotMessage& m)
         {
             std::vector<SClientDescription> clients;
             return DecodeClientJoined(m, clients) && clients.size() == 1 && clients[0].m_Index == 4 &&
                    clients[0].m_Name == "Bo" && !clients[0].m_bAdministrator;
         }},
        {"client left",
         Build(MSG_CLIENT_LEFT,
               [](Stream* s)
               {
                   WriteValue(s, uint16_t(1));
                   WriteValue(s, uint32_t(4));
               }),
         [](const SBotMessage& m)
         {
             std::vector<uint32_t> indices;
             return DecodeClientIndices(m, indices) && indices == std::vector<uint32_t>{4};
         }},
        {"resources started",
         Build(MSG_RESOURCES_STARTED,
               [](Stream* s)
               {
                   WriteValue(s, uint32_t(1));
                   WriteString(s, "race");
                   WriteValue(s, uint32_t(1));
                   // The script body goes out as a 32-bit length of 5 followed by the raw bytes of
                   // "print", not through WriteString, so the decoder has to honour that explicit
                   // length.
                   WriteValue(s, uint8_t(1));
                   WriteString(s, "client.lua");
                   WriteValue(s, uint32_t(5));
                   s->Write("print", 5);
                   WriteValue(s, uint32_t(1));
                   WriteString(s, "a.png");
                   WriteString(s, "ab12");
                   WriteValue(s, uint32_t(10));
                   // The file entry ends with a 32-bit checksum of 0xCAFE, the only file field the
                   // check compares.
                   WriteValue(s, uint32_t(0xCAFE));
               }),
         [](const SBotMessage& m)
         {
             std::vector<SResourceDescription> r;
             return DecodeResourcesStarted(m, r) && r.size() == 1 && r[0].m_Name == "race" &&
                    r[0].m_Scripts.size() == 1 && r[0].m_Scripts[0].m_Text == "print" && r[0].m_Files.size() == 1 &&
                    r[0].m_Files[0].m_Crc == 0xCAFE;
         }},
        {"resource stopped", Build(MSG_RESOURCE_STOPPED, [](Stream* s) { WriteValue(s, uint32_t(0x1234)); }),
         [](const SBotMessage& m)
         {
             uint32_t hash = 0;
             return DecodeResourceStopped(m, hash) && hash == 0x1234;
         }},
        {"own player", Build(MSG_OWN_PLAYER, [](Stream* s) { WriteValue(s, int32_t(-1)); }),
         [](const SBotMessage& m)
         {
             int32_t id = 0;
             return DecodeOwnPlayer(m, id) && id == -1;
         }},
        {"chat",
         Build(MSG_CHAT,
               [](Stream* s)
               {
                   // The first value, 2, is the byte count of the raw text "hi"; the second, 1, is
                   // the colour.
                   WriteValue(s, uint32_t(2));
                   WriteValue(s, uint32_t(1));
                   s->Write("hi", 2);
               }),
         [](const SBotMessage& m)
         {
             SChat chat;
             return DecodeChat(m, chat) && chat.m_Colour == 1 && chat.m_Text == "hi";
         }},
        {"network event",
         Build(MSG_NETWORK_EVENT,
               [](Stream* s)
               {
                   WriteString(s, "ev");
                   // A byte holds the argument count, and each argument starts with a type tag
                   // that picks how its value is read.
                   WriteValue(s, uint8_t(2));
                   WriteValue(s, uint8_t(ARGUMENT_STRING));
                   WriteString(s, "x");
                   WriteValue(s, uint8_t(ARGUMENT_NETOBJECT));
                   WriteValue(s, int32_t(9));
               }),
         [](const SBotMessage& m)
         {
             SNetworkEvent event;
             // The cast assumes that the tag written for the second argument makes the decoder
             // build a net-object argument.
             return DecodeNetworkEvent(m, event) && event.m_Name == "ev" && event.m_Arguments.GetCount() == 2 &&
                    static_cast<CArgumentNetObject*>(event.m_Arguments.Get(1))->GetNetworkId() == 9;
         }},
        {"client flags",
         Build(MSG_CLIENT_FLAGS,
               [](Stream* s)
               {
                   WriteValue(s, uint16_t(1));
                   WriteValue(s, uint32_t(0));
                   WriteValue(s, uint8_t(1));
               }),
         [](const SBotMessage& m)
         {
             std::vector<SClientFlags> flags;
             return DecodeClientFlags(m, flags) && flags.size() == 1 && flags[0].m_bAdministrator &&
                    !flags[0].m_bConsole;
         }},
        {"client data removed",
         Build(MSG_CLIENT_DATA,
               [](Stream* s)
               {
                   WriteValue(s, uint16_t(1));
                   WriteValue(s, uint32_t(2));
                   WriteValue(s, uint16_t(1));
                   WriteString(s, "k");
                   // A nil argument as the value is read back as an IsNil entry, which is the case
                   // this label calls removed data.
                   WriteValue(s, uint8_t(ARGUMENT_NIL));
               }),
         [](const SBotMessage& m)
         {
             std::vector<SClientData> entries;
             return DecodeClientData(m, entries) && entries.size() == 1 && entries[0].m_Index == 2 &&
                    entries[0].m_Key == "k" && entries[0].m_pValue->IsNil();
         }},
    };
}

} // namespace

TEST(BotMessagesTest, DecodersReadWhatTheServerWrites)
{
    for (const SDecodeCase& test : WellFormedMessages())
    {
        SCOPED_TRACE(test.m_Name);
        // SCOPED_TRACE attaches the case label to any failure, so a broken decoder can be found
        // inside the loop.
        EXPECT_TRUE(test.m_Decode(test.m_Message));
    }
}

TEST(BotMessagesTest, DecodersRefuseShortAndOverlongPayloads)
{
    for (const SDecodeCase& test : WellFormedMessages())
    {
        SCOPED_TRACE(test.m_Name);
        SBotMessage truncated = test.m_Message;
        // Every sample payload is non-empty, so pop_back is valid here; dropping one byte must
        // make the decoder run out of data.
        truncated.m_Payload.pop_back();
        EXPECT_FALSE(test.m_Decode(truncated));
        SBotMessage padded = test.m_Message;
        // One extra zero byte must also be refused, which requires every decoder to consume
        // exactly the whole payload.
        padded.m_Payload.push_back(0);
        EXPECT_FALSE(test.m_Decode(padded));
    }
}

TEST(BotMessagesTest, CountsLargerThanThePayloadFailWithoutAllocating)
{
    // The payload holds only the count 0xFFFFFFFF and no strings, so a decoder that trusted the
    // count would look for about four billion paths.
    SBotMessage list = Build(MSG_FILE_CHECK, [](Stream* s) { WriteValue(s, uint32_t(0xFFFFFFFF)); });
    std::vector<std::string> paths;
    // Only the false result is asserted; the test has no check of its own on memory use.
    EXPECT_FALSE(DecodeFileList(list, paths));
}
