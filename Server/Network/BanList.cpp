/*
 * Looks up a ban and erases it once expired, so stale bans vanish on lookup.
 */
#include "Network/BanList.h"

bool CBanList::IsBanned(std::string_view address, uint64_t nowMs)
{
    auto found = m_Bans.find(std::string(address));
    if (found == m_Bans.end())
        return false;
    if (found->second == PERMANENT || nowMs < found->second)
        return true;
    m_Bans.erase(found);
    return false;
}
