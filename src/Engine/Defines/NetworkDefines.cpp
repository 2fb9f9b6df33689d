/*
 * Registers network constants for scripts: invalid-ID markers, chat message types and disconnect
 * reasons, all as signed defines in table order.
 */
#include "Defines/NamedValues.h"

namespace Tessel3D
{

namespace
{

// The two -1 markers are added signed, so the table stores them as 0xFFFFFFFF with the signed
// flag.
const SNamedValue NETWORK[] = {
    {"INVALID_NETWORK_ID", -1},
    {"INVALID_CLIENT_ID", -1},
    {"CHAT_TYPE_NONE", 0},
    {"CHAT_TYPE_CHAT", 1},
    {"CHAT_TYPE_INFO", 2},
    {"CHAT_TYPE_DEBUG", 3},
    {"DISCONNECT_TIMEOUT", 0},
    {"DISCONNECT_FULL", 1},
    {"DISCONNECT_UNSUPPORTEDCLIENT", 2},
    {"DISCONNECT_UNSUPPORTEDENGINE", 3},
    {"DISCONNECT_WRONGPASSWORD", 4},
    {"DISCONNECT_UNSUPPORTEDEXECUTABLE", 5},
    {"DISCONNECT_GRACEFUL", 6},
    {"DISCONNECT_BANNED", 7},
    {"DISCONNECT_FAILED", 8},
    {"DISCONNECT_INVALIDNICKNAME", 9},
    {"DISCONNECT_CRASH", 10},
    {"DISCONNECT_PUBLICKEYMISMATCH", 11},
    {"DISCONNECT_NICKNAMEINUSE", 12},
    {"DISCONNECT_KICKED", 13},
    {"DISCONNECT_ANTICHEAT", 14},
};

} // namespace

void AddNetworkDefines(CDefineTable& table)
{
    // No prefix is given, so each name is registered exactly as written.
    AddDefines(table, NETWORK);
}

} // namespace Tessel3D
