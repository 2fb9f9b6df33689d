#pragma once
// Compact tables of built-in constants and their registration.

#include "Engine/Defines.h"

#include <span>
#include <string>

namespace Tessel3D
{

struct SNamedValue
{
    const char* m_pName;
    int32_t m_Value;
};

// Appends each value as a signed define named prefix + name, in table order.
inline void AddDefines(CDefineTable& table, std::span<const SNamedValue> values, std::string_view prefix = {})
{
    for (const SNamedValue& value : values)
        table.AddDefine(std::string(prefix) + value.m_pName, value.m_Value);
}

} // namespace Tessel3D
