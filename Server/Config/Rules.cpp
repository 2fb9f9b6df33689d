#include "Config/Rules.h"

#include <algorithm>

namespace
{

// The first rule with exactly this name, for const and non-const lists.
template <class RuleList> auto FindRule(RuleList& rules, std::string_view name)
{
    return std::find_if(rules.begin(), rules.end(), [&](const CRules::Rule& rule) { return rule.first == name; });
}

} // namespace

void CRules::Set(std::string_view name, std::string_view value)
{
    auto it = FindRule(m_Rules, name);
    if (it == m_Rules.end())
        m_Rules.emplace_back(name, value);
    else
        it->second = value;
}

const std::string* CRules::Get(std::string_view name) const
{
    auto it = FindRule(m_Rules, name);
    return it == m_Rules.end() ? nullptr : &it->second;
}
