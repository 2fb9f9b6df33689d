#pragma once
// Server rules: an ordered list of name/value strings reported to the server
// listing, the query responder and scripts. Names are case-sensitive.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CRules
{
public:
    using Rule = std::pair<std::string, std::string>;

    // Replaces the value of the first rule with exactly this name, or appends one.
    void Set(std::string_view name, std::string_view value);
    // Null when no rule has exactly this name.
    const std::string* Get(std::string_view name) const;

    size_t GetCount() const { return m_Rules.size(); }
    std::vector<Rule>::const_iterator begin() const { return m_Rules.begin(); }
    std::vector<Rule>::const_iterator end() const { return m_Rules.end(); }

private:
    std::vector<Rule> m_Rules;
};
