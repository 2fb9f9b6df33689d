/*
 * Turns server message payloads into the typed structs declared beside it. Each public decoder
 * passes DecodeWhole a lambda that reads the fields in wire order, and the readers in the unnamed
 * namespace serve as per-record callbacks for ReadRecords. The template argument of ReadRecords is
 * the width of the record count, u16 or u32. ReadTypedValue and ReadKeyedValue are also used by
 * other readers, such as the world's element data. Results are written straight into the caller's
 * output, so after a failed decode it may hold part of the message.
 */
#include "Bot/BotMessages.h"
#include "Bot/PayloadReaders.h"

using namespace Tessel3D;

namespace VortanBot
{

namespace
{

// u32 byte count, then that many bytes.
bool ReadBlob(Stream* pStream, std::string& text)
{
    // The length is checked against the bytes still unread before resizing, so a payload with 10
    // bytes left that claims 4000 fails without allocating 4000 bytes.
    uint32_t length;
    if (!ReadValue(pStream, length) || length > pStream->GetSize() - pStream->Tell())
        return false;
    text.resize(length);
    // A short read also fails, so text never keeps bytes that were not in the payload.
    return pStream->Read(text.data(), length) == length;
}

bool ReadText(Stream* pStream, std::string& text)
{
    // Named reader of one string for the u32-counted path batch in DecodeFileList.
    return ReadString(pStream, text);
}

bool ReadIndex(Stream* pStream, uint32_t& index)
{
    return ReadValue(pStream, index);
}

// Client index, then the description: flags, game, player element, name, data.
bool ReadIndexedDescription(Stream* pStream, SClientDescription& client)
{
    uint8_t flags;
    // The flags byte is read into a local and split below; the other fields go straight into the
    // description.
    if (!ReadValue(pStream, client.m_Index) || !ReadValue(pStream, flags) || !ReadValue(pStream, client.m_GameId) ||
        !ReadValue(pStream, client.m_PlayerElementId) || !ReadString(pStream, client.m_Name))
        return false;
    // Bit 0 is administrator and bit 1 console, so flags 3 sets both and any higher bits are
    // ignored.
    client.m_bAdministrator = flags & 1;
    client.m_bConsole = flags & 2;
    // Client data is a u16-counted batch of name and typed value.
    return ReadRecords<uint16_t>(pStream, client.m_Data, ReadKeyedValue);
}

bool ReadScript(Stream* pStream, SResourceScript& script)
{
    // The script text is read as raw bytes after a u32 count rather than as a string.
    return ReadValue(pStream, script.m_Kind) && ReadString(pStream, script.m_Path) && ReadBlob(pStream, script.m_Text);
}

bool ReadFile(Stream* pStream, SResourceFile& file)
{
    return ReadString(pStream, file.m_Name) && ReadString(pStream, file.m_NameHash) &&
           ReadValue(pStream, file.m_Size) && ReadValue(pStream, file.m_Crc);
}

bool ReadResource(Stream* pStream, SResourceDescription& resource)
{
    // Scripts and files each have their own u32 count, scripts first.
    return ReadString(pStream, resource.m_Name) && ReadRecords<uint32_t>(pStream, resource.m_Scripts, ReadScript) &&
           ReadRecords<uint32_t>(pStream, resource.m_Files, ReadFile);
}

// A varint-sized record holding the name and the value.
bool ReadCVar(Stream* pStream, std::pair<std::string, std::string>& cvar)
{
    uint32_t size;
    if (!ReadVarUInt(pStream, size))
        return false;
    // The strings must end exactly at the declared size: with size 10 and strings taking 8 bytes,
    // Tell stops 2 short of end and the record fails rather than skipping the rest.
    uint64_t end = pStream->Tell() + size;
    return ReadString(pStream, cvar.first) && ReadString(pStream, cvar.second) && pStream->Tell() == end;
}

bool ReadFlags(Stream* pStream, SClientFlags& entry)
{
    uint8_t bits;
    // Same bit layout as the description flags: bit 0 administrator, bit 1 console.
    if (!ReadValue(pStream, entry.m_Index) || !ReadValue(pStream, bits))
        return false;
    entry.m_bAdministrator = bits & 1;
    entry.m_bConsole = bits & 2;
    return true;
}

// One client's entries of message 24: index, then a batch of key and value.
bool ReadClientData(Stream* pStream, std::vector<SClientData>& entries)
{
    uint32_t index;
    std::vector<KeyedValue> values;
    // Values are read into a temporary batch first, then each becomes its own entry tagged with
    // this client's index.
    if (!ReadValue(pStream, index) || !ReadRecords<uint16_t>(pStream, values, ReadKeyedValue))
        return false;
    // Entries are appended, so several clients accumulate in one caller vector; key and value are
    // moved out of the temporary.
    for (auto& [key, value] : values)
        entries.push_back({index, std::move(key), std::move(value)});
    return true;
}

} // namespace

bool ReadTypedValue(Stream* pStream, TRef<CArgument>& value)
{
    uint8_t type;
    if (!ReadValue(pStream, type))
        return false;
    // A net-object argument is built directly; every other type goes through CArgument::Create,
    // and a null result fails the read before Read is called.
    value = type == ARGUMENT_NETOBJECT ? MakeRef<CArgumentNetObject>() : CArgument::Create(type);
    return value && value->Read(pStream);
}

bool ReadKeyedValue(Stream* pStream, KeyedValue& entry)
{
    return ReadString(pStream, entry.first) && ReadTypedValue(pStream, entry.second);
}

bool DecodeFileList(const SBotMessage& message, std::vector<std::string>& gamePaths)
{
    return DecodeWhole(message, [&](Stream* pStream) { return ReadRecords<uint32_t>(pStream, gamePaths, ReadText); });
}

bool DecodeCVars(const SBotMessage& message, CVarList& cvars)
{
    return DecodeWhole(message, [&](Stream* pStream) { return ReadRecords<uint16_t>(pStream, cvars, ReadCVar); });
}

bool DecodeConnectAccepted(const SBotMessage& message, SConnectAccepted& accepted)
{
    return DecodeWhole(message,
                       [&](Stream* pStream)
                       {
                           // Read order: client index, HTTP port, URL string, sync interval,
                           // reserved byte, sync method.
                           return ReadValue(pStream, accepted.m_ClientIndex) &&
                                  ReadValue(pStream, accepted.m_HttpPort) && ReadString(pStream, accepted.m_HttpUrl) &&
                                  ReadValue(pStream, accepted.m_SyncInterval) &&
                                  ReadValue(pStream, accepted.m_Reserved) && ReadValue(pStream, accepted.m_SyncMethod);
                       });
}

bool DecodeText(const SBotMessage& message, std::string& text)
{
    return DecodeWhole(message, [&](Stream* pStream) { return ReadString(pStream, text); });
}

bool DecodeClientList(const SBotMessage& message, SClientList& list)
{
    // The count comes before the maximum player count.
    return DecodeWhole(message,
                       [&](Stream* pStream)
                       {
                           uint16_t count;
                           if (!ReadValue(pStream, count) || !ReadValue(pStream, list.m_MaxPlayers))
                               return false;
                           // The list is sized from the count before any description is read, so a
                           // failure leaves default descriptions after the last one read.
                           list.m_Clients.resize(count);
                           for (SClientDescription& client : list.m_Clients)
                           {
                               if (!ReadIndexedDescription(pStream, client))
                                   return false;
                           }
                           return true;
                       });
}

bool DecodeClientJoined(const SBotMessage& message, std::vector<SClientDescription>& clients)
{
    return DecodeWhole(message, [&](Stream* pStream)
                       { return ReadRecords<uint16_t>(pStream, clients, ReadIndexedDescription); });
}

bool DecodeClientIndices(const SBotMessage& message, std::vector<uint32_t>& indices)
{
    return DecodeWhole(message, [&](Stream* pStream) { return ReadRecords<uint16_t>(pStream, indices, ReadIndex); });
}

bool DecodeResourcesStarted(const SBotMessage& message, std::vector<SResourceDescription>& resources)
{
    return DecodeWhole(message,
                       [&](Stream* pStream) { return ReadRecords<uint32_t>(pStream, resources, ReadResource); });
}

bool DecodeResourceStopped(const SBotMessage& message, uint32_t& nameHash)
{
    return DecodeWhole(message, [&](Stream* pStream) { return ReadValue(pStream, nameHash); });
}

bool DecodeOwnPlayer(const SBotMessage& message, int32_t& elementId)
{
    return DecodeWhole(message, [&](Stream* pStream) { return ReadValue(pStream, elementId); });
}

bool DecodeChat(const SBotMessage& message, SChat& chat)
{
    // The byte count comes before the colour.
    return DecodeWhole(message,
                       [&](Stream* pStream)
                       {
                           uint32_t length;
                           // The length is checked only after the colour is read, against the
                           // bytes left behind it: with 5 bytes left after the colour, length 5
                           // fits and length 6 fails.
                           if (!ReadValue(pStream, length) || !ReadValue(pStream, chat.m_Colour) ||
                               length > pStream->GetSize() - pStream->Tell())
                               return false;
                           chat.m_Text.resize(length);
                           return pStream->Read(chat.m_Text.data(), length) == length;
                       });
}

bool DecodeNetworkEvent(const SBotMessage& message, SNetworkEvent& event)
{
    return DecodeWhole(message, [&](Stream* pStream)
                       { return ReadString(pStream, event.m_Name) && event.m_Arguments.Read(pStream); });
}

bool DecodeClientFlags(const SBotMessage& message, std::vector<SClientFlags>& flags)
{
    return DecodeWhole(message, [&](Stream* pStream) { return ReadRecords<uint16_t>(pStream, flags, ReadFlags); });
}

bool DecodeClientData(const SBotMessage& message, std::vector<SClientData>& entries)
{
    return DecodeWhole(message,
                       [&](Stream* pStream)
                       {
                           // A u16 count of clients, each followed by its own u16-counted batch;
                           // entries are appended to the caller's vector without clearing it.
                           uint16_t clients;
                           if (!ReadValue(pStream, clients))
                               return false;
                           for (uint16_t client = 0; client < clients; ++client)
                           {
                               if (!ReadClientData(pStream, entries))
                                   return false;
                           }
                           return true;
                       });
}

} // namespace VortanBot
