#pragma once
// Building blocks of the message readers: whole-payload decoding, counted record
// lists and the typed values of element and client data.

#include "Bot/BotClient.h"
#include "Engine/Arguments.h"
#include "Engine/Stream.h"

#include <string>
#include <utility>
#include <vector>

namespace VortanBot
{

// Runs the reader over the payload; true when it succeeded and used every byte.
template <class Reader> bool DecodeWhole(const SBotMessage& message, Reader read)
{
    Tessel3D::CMemoryStream stream(message.m_Payload.data(), message.m_Payload.size());
    return read(&stream) && stream.Tell() == message.m_Payload.size();
}

// A count of type Count, then that many records. A count the rest of the payload
// cannot hold fails before anything is allocated.
template <class Count, class Record, class ReadRecord>
bool ReadRecords(Tessel3D::Stream* pStream, std::vector<Record>& records, ReadRecord readRecord)
{
    Count count;
    if (!Tessel3D::ReadValue(pStream, count) || count > pStream->GetSize() - pStream->Tell())
        return false;
    records.resize(count);
    for (Record& record : records)
    {
        if (!readRecord(pStream, record))
            return false;
    }
    return true;
}

using KeyedValue = std::pair<std::string, Tessel3D::TRef<Tessel3D::CArgument>>;

// A type id and its payload; element references keep their network id.
bool ReadTypedValue(Tessel3D::Stream* pStream, Tessel3D::TRef<Tessel3D::CArgument>& value);
// A string key, then a typed value.
bool ReadKeyedValue(Tessel3D::Stream* pStream, KeyedValue& entry);

} // namespace VortanBot
