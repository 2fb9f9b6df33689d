#pragma once
// Configuration variables (CVars): name/value strings that scripts read and set
// and every client receives. Names match without regard to case; values set from
// the configuration file are read-only for scripts.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct SConfigVariable
{
    std::string m_Name;
    std::string m_Value;
    bool m_bReadOnly = false;
};

class CConfigVariables
{
public:
    // Replaces the value (and flag) of the variable of that name, keeping its
    // place and first spelling, or adds it at the end.
    void Set(std::string_view name, std::string_view value, bool readOnly);
    // Null when no variable has that name.
    const SConfigVariable* Find(std::string_view name) const;

    // The variables in the order they were first set.
    size_t GetCount() const { return m_Variables.size(); }
    std::vector<SConfigVariable>::const_iterator begin() const { return m_Variables.begin(); }
    std::vector<SConfigVariable>::const_iterator end() const { return m_Variables.end(); }

private:
    std::vector<SConfigVariable> m_Variables;
    // HashName of a name -> its index in m_Variables.
    std::unordered_map<uint32_t, size_t> m_Index;
};
