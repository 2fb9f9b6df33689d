#pragma once
// Why a client's connection ended: the u32 a disconnect carries, and the values of
// the DISCONNECT_* script constants.

#include <cstdint>

namespace Tessel3D
{

enum EDisconnectReason : uint32_t
{
    DISCONNECT_TIMEOUT = 0,
    DISCONNECT_FULL = 1,
    DISCONNECT_UNSUPPORTEDCLIENT = 2,
    DISCONNECT_UNSUPPORTEDENGINE = 3,
    DISCONNECT_WRONGPASSWORD = 4,
    DISCONNECT_UNSUPPORTEDEXECUTABLE = 5,
    DISCONNECT_GRACEFUL = 6,
    DISCONNECT_BANNED = 7,
    DISCONNECT_FAILED = 8,
    DISCONNECT_INVALIDNICKNAME = 9,
    DISCONNECT_CRASH = 10,
    DISCONNECT_PUBLICKEYMISMATCH = 11,
    DISCONNECT_NICKNAMEINUSE = 12,
    DISCONNECT_KICKED = 13,
    DISCONNECT_ANTICHEAT = 14,
};

// The reason a client gives for leaving, as the server believes it: a graceful
// leave or a crash; any other reason (kicked, banned, full, ...) is only the
// server's to give, so a client claiming it has simply left.
inline uint32_t ClientGivenReason(uint32_t reason)
{
    return reason == DISCONNECT_CRASH ? DISCONNECT_CRASH : DISCONNECT_GRACEFUL;
}

} // namespace Tessel3D
