#pragma once
// Data maps that clients mirror (client data and element data): what may be
// stored in them and how entries look on the wire.

#include "Engine/Arguments.h"

#include <string_view>

namespace Tessel3D
{

// The value to store for a data entry: null for a null or nil value (the key is
// removed); false when the value has no wire form or cannot be copied.
bool CopyDataValue(const CArgument* pValue, TRef<CArgument>& copy);
// String key, u8 type id and payload; type 0 (nil) without payload for null.
bool WriteDataEntry(Stream* pStream, std::string_view key, const CArgument* pValue);
// u16 entry count, then every entry.
bool WriteDataMap(Stream* pStream, const CArgumentMap& data);

} // namespace Tessel3D
