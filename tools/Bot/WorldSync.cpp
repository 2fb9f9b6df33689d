/*
 * Builds and sends one sync batch for a headless client: a u16 record count, then one
 * size-prefixed record per element the client syncs, with its own player first. BuildWorldSync
 * walks the CBotWorld's elements and own player id and writes each record through AppendRecord,
 * which fills in the record's size after the data is written. The count is filled in last.
 * PathAroundOwnPlayer recentres a walking path on the player position that the world holds.
 */
#include "Bot/WorldSync.h"

#include "Multiplayer/Transport/MessageIds.h"

#include <limits>

using namespace Tessel3D;

namespace VortanBot
{

namespace
{

// u16 record size (element header and sync data), u32 type, i32 id, then the
// data the writer appends; the size is patched in afterwards. False when the
// record does not fit its size field.
template <class WriteData> bool AppendRecord(Packet& packet, uint32_t type, int32_t id, WriteData writeData)
{
    // The size covers everything after the reserved field: type, id and data. A 100-byte player
    // sync gives 108.
    uint64_t sizeOffset = packet.ReserveCount();
    uint64_t start = packet.GetSize();
    // On failure the partial record stays in the packet. BuildWorldSync then returns false and
    // SendWorldSync sends nothing.
    if (!WriteValue(&packet, type) || !WriteValue(&packet, id) || !writeData())
        return false;
    uint64_t size = packet.GetSize() - start;
    return size <= std::numeric_limits<uint16_t>::max() && packet.PatchCount(sizeOffset, static_cast<uint16_t>(size));
}

} // namespace

bool BuildWorldSync(const CBotWorld& world, const SPlayerSync* pOwnPlayer, uint8_t gameId, Packet& packet)
{
    uint64_t countOffset = packet.ReserveCount();
    uint16_t count = 0;
    int32_t ownId = world.GetOwnPlayerId();
    if (pOwnPlayer && ownId != -1)
    {
        const SBotElement* pElement = world.Find(ownId);
        // Falls back to ELEMENT_TYPE_PLAYER when the world knows the own id but has no element for
        // it yet.
        if (!AppendRecord(packet, pElement ? pElement->m_Type : ELEMENT_TYPE_PLAYER, ownId,
                          [&] { return WritePlayerSync(&packet, *pOwnPlayer, gameId); }))
            return false;
        ++count;
    }
    for (const auto& [id, element] : world.GetElements())
    {
        // Only elements that this client syncs and holds data for are echoed back, byte for byte
        // as received.
        if (id == ownId || element.m_Syncer != world.GetClientIndex() || element.m_SyncData.empty())
            continue;
        if (count == std::numeric_limits<uint16_t>::max())
            break;
        if (!AppendRecord(packet, element.m_Type, id,
                          [&] {
                              return packet.Write(element.m_SyncData.data(), element.m_SyncData.size()) ==
                                     element.m_SyncData.size();
                          }))
            return false;
        ++count;
    }
    // With zero records this returns false, so no empty batch is ever sent.
    return count > 0 && packet.PatchCount(countOffset, count);
}

bool SendWorldSync(CBotClient& bot, const CBotWorld& world, const SPlayerSync* pOwnPlayer, uint8_t gameId)
{
    Packet packet(MSG_ELEMENT_SYNC);
    return BuildWorldSync(world, pOwnPlayer, gameId, packet) && bot.Send(&packet, NET_SEND_UNRELIABLE, SYNC_CHANNEL);
}

SSyncPath PathAroundOwnPlayer(const SSyncPath& path, const CBotWorld& world)
{
    SSyncPath moved = path;
    const SBotElement* pPlayer = world.Find(world.GetOwnPlayerId());
    if (std::optional<Vector3D> position = pPlayer ? ReadPedPosition(pPlayer->m_SyncData) : std::nullopt)
        moved.m_Centre = *position;
    return moved;
}

} // namespace VortanBot
