/*
 * Keeps constants for scripts in a CDefineTable, in the order they are added, each with a flag
 * saying whether it was added as signed or unsigned.
 */
#include "Engine/Defines.h"

namespace Tessel3D
{

void AddDefines(CDefineTable& table, std::span<const SNamedValue> values, std::string_view prefix)
{
    for (const SNamedValue& value : values)
        table.AddDefine(std::string(prefix) + value.m_pName, value.m_Value);
}

void CDefineTable::AddDefine(std::string_view name, int32_t value)
{
    // A signed value keeps its 32-bit pattern, so -1 is stored as 0xFFFFFFFF with the flag false.
    m_Defines.push_back({std::string(name), false, static_cast<uint32_t>(value)});
}

void CDefineTable::AddUnsignedDefine(std::string_view name, uint32_t value)
{
    m_Defines.push_back({std::string(name), true, value});
}

} // namespace Tessel3D
