#include "Bot/BotMessages.h"

using namespace Tessel3D;

namespace VortanBot
{

namespace
{

// Runs the reader over the payload; true when it succeeded and used every byte.
template <class Reader> bool DecodeWhole(const SBotMessage& message, Reader read)
{
    CMemoryStream stream(message.m_Payload.data(), message.m_Payload.size());
    return read(&stream) && stream.Tell() == message.m_Payload.size();
}

// u32 byte count, then that many bytes.
bool ReadBlob(Stream* pStream, std::string& text)
{
    uint32_t length;
    if (!ReadValue(pStream, length) || length > pStream->GetSize() - pStream->Tell())
        return false;
    text.resize(length);
    return pStream->Read(text.data(), length) == length;
}

// A type id and its payload, element references included.
bool ReadTypedValue(Stream* pStream, TRef<CArgument>& value)
{
    uint8_t type;
    if (!ReadValue(pStream, type))
        return false;
    value = type == ARGUMENT_NETOBJECT ? MakeRef<CArgumentNetObject>() : CArgument::Create(type);
    return value && value->Read(pStream);
}

bool ReadDescription(Stream* pStream, SClientDescription& client)
{
    uint8_t flags;
    uint16_t dataCount;
    if (!ReadValue(pStream, flags) || !ReadValue(pStream, client.m_GameId) ||
        !ReadValue(pStream, client.m_PlayerElementId) || !ReadString(pStream, client.m_Name) ||
        !ReadValue(pStream, dataCount))
        return false;
    client.m_bAdministrator = flags & 1;
    client.m_bConsole = flags & 2;
    client.m_Data.resize(dataCount);
    for (auto& [key, value] : client.m_Data)
    {
        if (!ReadString(pStream, key) || !ReadTypedValue(pStream, value))
            return false;
    }
    return true;
}

bool ReadIndexedDescriptions(Stream* pStream, size_t count, std::vector<SClientDescription>& clients)
{
    clients.resize(count);
    for (SClientDescription& client : clients)
    {
        if (!ReadValue(pStream, client.m_Index) || !ReadDescription(pStream, client))
            return false;
    }
    return true;
}

bool ReadResource(Stream* pStream, SResourceDescription& resource)
{
    uint32_t count;
    if (!ReadString(pStream, resource.m_Name) || !ReadValue(pStream, count) ||
        count > pStream->GetSize() - pStream->Tell())
        return false;
    resource.m_Scripts.resize(count);
    for (SResourceScript& script : resource.m_Scripts)
    {
        if (!ReadValue(pStream, script.m_Kind) || !ReadString(pStream, script.m_Path) ||
            !ReadBlob(pStream, script.m_Text))
            return false;
    }
    if (!ReadValue(pStream, count) || count > pStream->GetSize() - pStream->Tell())
        return false;
    resource.m_Files.resize(count);
    for (SResourceFile& file : resource.m_Files)
    {
        if (!ReadString(pStream, file.m_Name) || !ReadString(pStream, file.m_NameHash) ||
            !ReadValue(pStream, file.m_Size) || !ReadValue(pStream, file.m_Crc))
            return false;
    }
    return true;
}

} // namespace

bool DecodeFileList(const SBotMessage& message, std::vector<std::string>& gamePaths)
{
    return DecodeWhole(message,
                       [&](Stream* pStream)
                       {
                           uint32_t count;
                           if (!ReadValue(pStream, count) || count > pStream->GetSize() - pStream->Tell())
                               return false;
                           gamePaths.resize(count);
                           for (std::string& path : gamePaths)
                           {
                               if (!ReadString(pStream, path))
                                   return false;
                           }
                           return true;
                       });
}

bool DecodeCVars(const SBotMessage& message, CVarList& cvars)
{
    return DecodeWhole(message,
                       [&](Stream* pStream)
                       {
                           uint16_t count;
                           if (!ReadValue(pStream, count))
                               return false;
                           cvars.resize(count);
                           for (auto& [name, value] : cvars)
                           {
                               // Each entry is a varint-sized record holding the name and the value.
                               uint32_t size;
                               if (!ReadVarUInt(pStream, size))
                                   return false;
                               uint64_t end = pStream->Tell() + size;
                               if (!ReadString(pStream, name) || !ReadString(pStream, value) || pStream->Tell() != end)
                                   return false;
                           }
                           return true;
                       });
}

bool DecodeConnectAccepted(const SBotMessage& message, SConnectAccepted& accepted)
{
    return DecodeWhole(message,
                       [&](Stream* pStream)
                       {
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
    return DecodeWhole(message,
                       [&](Stream* pStream)
                       {
                           uint16_t count;
                           return ReadValue(pStream, count) && ReadValue(pStream, list.m_MaxPlayers) &&
                                  ReadIndexedDescriptions(pStream, count, list.m_Clients);
                       });
}

bool DecodeClientJoined(const SBotMessage& message, std::vector<SClientDescription>& clients)
{
    return DecodeWhole(message,
                       [&](Stream* pStream)
                       {
                           uint16_t count;
                           return ReadValue(pStream, count) && ReadIndexedDescriptions(pStream, count, clients);
                       });
}

bool DecodeClientIndices(const SBotMessage& message, std::vector<uint32_t>& indices)
{
    return DecodeWhole(message,
                       [&](Stream* pStream)
                       {
                           uint16_t count;
                           if (!ReadValue(pStream, count))
                               return false;
                           indices.resize(count);
                           for (uint32_t& index : indices)
                           {
                               if (!ReadValue(pStream, index))
                                   return false;
                           }
                           return true;
                       });
}

bool DecodeResourcesStarted(const SBotMessage& message, std::vector<SResourceDescription>& resources)
{
    return DecodeWhole(message,
                       [&](Stream* pStream)
                       {
                           uint32_t count;
                           if (!ReadValue(pStream, count) || count > pStream->GetSize() - pStream->Tell())
                               return false;
                           resources.resize(count);
                           for (SResourceDescription& resource : resources)
                           {
                               if (!ReadResource(pStream, resource))
                                   return false;
                           }
                           return true;
                       });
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
    return DecodeWhole(message,
                       [&](Stream* pStream)
                       {
                           uint32_t length;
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
    return DecodeWhole(message,
                       [&](Stream* pStream)
                       {
                           uint16_t count;
                           if (!ReadValue(pStream, count))
                               return false;
                           flags.resize(count);
                           for (SClientFlags& entry : flags)
                           {
                               uint8_t bits;
                               if (!ReadValue(pStream, entry.m_Index) || !ReadValue(pStream, bits))
                                   return false;
                               entry.m_bAdministrator = bits & 1;
                               entry.m_bConsole = bits & 2;
                           }
                           return true;
                       });
}

bool DecodeClientData(const SBotMessage& message, std::vector<SClientData>& entries)
{
    return DecodeWhole(message,
                       [&](Stream* pStream)
                       {
                           uint16_t clients;
                           if (!ReadValue(pStream, clients))
                               return false;
                           for (uint16_t client = 0; client < clients; ++client)
                           {
                               uint32_t index;
                               uint16_t count;
                               if (!ReadValue(pStream, index) || !ReadValue(pStream, count))
                                   return false;
                               for (uint16_t i = 0; i < count; ++i)
                               {
                                   SClientData entry;
                                   entry.m_Index = index;
                                   if (!ReadString(pStream, entry.m_Key) || !ReadTypedValue(pStream, entry.m_pValue))
                                       return false;
                                   entries.push_back(std::move(entry));
                               }
                           }
                           return true;
                       });
}

} // namespace VortanBot
