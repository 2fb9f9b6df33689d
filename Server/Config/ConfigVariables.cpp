/*
 * Keeps the variables in a vector in first-set order and finds them through a map from the hashed
 * name to the vector index.
 */
#include "Config/ConfigVariables.h"

#include "Engine/Stream.h"

using namespace Tessel3D;

void CConfigVariables::Set(std::string_view name, std::string_view value, bool readOnly)
{
    // The index offered is the current size, which is exactly where push_back puts a new variable.
    auto [it, added] = m_Index.try_emplace(HashName(name), m_Variables.size());
    if (added)
    {
        m_Variables.push_back({std::string(name), std::string(value), readOnly});
        return;
    }
    SConfigVariable& variable = m_Variables[it->second];
    variable.m_Value = value;
    variable.m_bReadOnly = readOnly;
}

const SConfigVariable* CConfigVariables::Find(std::string_view name) const
{
    auto it = m_Index.find(HashName(name));
    return it == m_Index.end() ? nullptr : &m_Variables[it->second];
}
