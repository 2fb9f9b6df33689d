/*
 * Serializes the server's outgoing payloads. Sizes and counts come before their records, so
 * variable-length parts are first built in an unlimited scratch stream and then copied in after
 * their length or count. Integers and strings use the same stream helpers.
 */
#include "Network/ClientMessages.h"

#include "Config/ConfigVariables.h"

using namespace Tessel3D;

void WriteConfigVariables(Stream* pStream, const CConfigVariables& variables)
{
    WriteValue(pStream, static_cast<uint16_t>(variables.GetCount()));
    for (const SConfigVariable& variable : variables)
    {
        // Each variable is built in scratch first, because its byte size must be written before
        // it.
        CUnlimitedStream record;
        WriteString(&record, variable.m_Name);
        WriteString(&record, variable.m_Value);
        WriteVarUInt(pStream, static_cast<uint32_t>(record.GetSize()));
        pStream->Write(record.GetBuffer(), record.GetSize());
    }
}

void WriteClientList(Stream* pStream, const CClientTable& clients, uint16_t maxPlayers)
{
    // Records are buffered because the count of occupied slots is known only after the loop, yet
    // it has to come first.
    CUnlimitedStream records;
    uint16_t count = 0;
    for (const TRef<CNetMachine>& pClient : clients.GetSlots())
    {
        if (!pClient)
            continue;
        WriteValue(&records, static_cast<uint32_t>(pClient->GetIndex()));
        pClient->WriteDescription(&records);
        ++count;
    }
    WriteValue(pStream, count);
    WriteValue(pStream, maxPlayers);
    pStream->Write(records.GetBuffer(), records.GetSize());
}

bool WriteClientJoined(Stream* pStream, const CNetMachine& client)
{
    WriteValue(pStream, uint16_t(1));
    WriteValue(pStream, static_cast<uint32_t>(client.GetIndex()));
    return client.WriteDescription(pStream);
}

void WriteClientLeft(Stream* pStream, int32_t index)
{
    WriteValue(pStream, uint16_t(1));
    WriteValue(pStream, static_cast<uint32_t>(index));
}

void WriteChat(Stream* pStream, std::string_view text, uint32_t colour)
{
    // The byte count is the UTF-8 length, not a character count.
    WriteValue(pStream, static_cast<uint32_t>(text.size()));
    WriteValue(pStream, colour);
    pStream->Write(text.data(), text.size());
}
