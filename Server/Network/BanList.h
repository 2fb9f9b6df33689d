#pragma once
// Banned addresses: address text -> expiry in milliseconds of the engine clock
// (GetTimeMs), 0 for a permanent ban. An entry that has expired is removed when it
// is looked up.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

class CBanList
{
public:
    static constexpr uint64_t PERMANENT = 0;

    void Ban(std::string_view address, uint64_t expiryMs) { m_Bans[std::string(address)] = expiryMs; }
    bool Unban(std::string_view address) { return m_Bans.erase(std::string(address)) > 0; }
    void Clear() { m_Bans.clear(); }
    // Whether the address is banned at nowMs; forgets its entry when it has expired.
    bool IsBanned(std::string_view address, uint64_t nowMs);

private:
    std::unordered_map<std::string, uint64_t> m_Bans;
};
