#include "NetObjects/DataValues.h"

namespace Tessel3D
{

bool CopyDataValue(const CArgument* pValue, TRef<CArgument>& copy)
{
    copy = nullptr;
    if (!pValue || pValue->IsNil())
        return true;
    // Clients must be able to read what they are sent: a value without a wire form
    // is refused rather than sent half-written.
    uint64_t size;
    if (pValue->GetSize(size))
        copy = pValue->Clone();
    return static_cast<bool>(copy);
}

bool WriteDataEntry(Stream* pStream, std::string_view key, const CArgument* pValue)
{
    if (!WriteString(pStream, key))
        return false;
    if (!pValue)
        return WriteValue(pStream, uint8_t(ARGUMENT_NIL));
    return WriteValue(pStream, pValue->GetType()) && pValue->Write(pStream);
}

bool WriteDataMap(Stream* pStream, const CArgumentMap& data)
{
    if (!WriteValue(pStream, static_cast<uint16_t>(data.GetCount())))
        return false;
    for (const auto& [key, pValue] : data.GetEntries())
    {
        if (!WriteDataEntry(pStream, key, pValue.Get()))
            return false;
    }
    return true;
}

} // namespace Tessel3D
