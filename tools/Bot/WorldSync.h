#pragma once
// What a headless client sends as the syncer of its elements: one sync batch
// (message 4) with its own player's record and, for every other element whose
// syncer it is, that element's last known sync data sent back, so the element's
// sync flows on to the other clients.

#include "Bot/BotClient.h"
#include "Bot/BotWorld.h"
#include "Bot/PlayerSync.h"
#include "Bot/SyncPath.h"
#include "Multiplayer/Transport/Packet.h"

namespace VortanBot
{

// Sync goes unreliably on its own channel, as the server sends its batches.
constexpr uint8_t SYNC_CHANNEL = 1;

// The batch of the client that owns the world; the own player's record only when
// pOwnPlayer is given and the world knows the player. False when there is nothing
// to send.
bool BuildWorldSync(const CBotWorld& world, const SPlayerSync* pOwnPlayer, uint8_t gameId, Tessel3D::Packet& packet);
// Builds the batch and sends it; false when there was nothing to send or the send failed.
bool SendWorldSync(CBotClient& bot, const CBotWorld& world, const SPlayerSync* pOwnPlayer, uint8_t gameId);
// The path moved to where the server put the client's player, when the world
// knows; otherwise the path as it is.
SSyncPath PathAroundOwnPlayer(const SSyncPath& path, const CBotWorld& world);

} // namespace VortanBot
