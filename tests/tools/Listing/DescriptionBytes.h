#pragma once
// A game server's description (message 0) as the listing tests send it, written
// field by field.

#include "TestSupport/WireBytes.h"

#include <cstdint>
#include <vector>

namespace ListingTest
{

using Bytes = std::vector<uint8_t>;

// Ann in slot 0 and Bob in slot 3.
inline const Bytes TWO_PLAYERS =
    CWireBytes().Value<uint8_t>(0).String("Ann").String("rivo:one").Value<uint8_t>(3).String("Bob").String("rivo:two");

// A description of "Test" (password) on port 22010, game mode "Race", minimum
// client version 1.2.3, with the player count (as varint bytes) and the players'
// entries.
inline Bytes Description(const Bytes& count = {2}, const Bytes& players = TWO_PLAYERS)
{
    return CWireBytes()
        .Value<uint8_t>(0)
        .Value<uint8_t>(15)
        .Value<uint8_t>(1)
        .String("rivo:one")
        .Value<uint8_t>(29)
        .Value<uint8_t>(0xFA) // 22010
        .Value<uint8_t>(0xAB)
        .Value<uint8_t>(0x01)
        .Value<uint8_t>(16)
        .Append(count)
        .Append(players)
        .String("Test")
        .String("Race")
        .Value<uint8_t>(1)
        .Value<uint8_t>(2)
        .Value<uint8_t>(3);
}

} // namespace ListingTest
