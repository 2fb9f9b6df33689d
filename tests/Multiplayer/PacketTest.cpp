/*
 * Checks the bytes Packet writes. The header is eight bytes: four signature bytes, then the
 * message id as a little-endian 32-bit value. A count can be reserved ahead of its records and
 * patched in once they are written. A patch that would not fit in the packet fails and leaves the
 * packet as it was.
 */
#include "Multiplayer/Transport/Packet.h"
#include "Multiplayer/Transport/MessageIds.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tessel3D;

namespace
{

// Copies the written bytes out so a whole packet can be compared as a vector.
std::vector<uint8_t> Bytes(Packet& packet)
{
    return {packet.GetBuffer(), packet.GetBuffer() + packet.GetSize()};
}

} // namespace

TEST(PacketTest, HeaderIsSignatureThenMessageId)
{
    Packet packet(MSG_JOINED);
    EXPECT_EQ(Bytes(packet), (std::vector<uint8_t>{0x02, 0x34, 0x52, 0x54, 0x0E, 0x00, 0x00, 0x00}));
    EXPECT_EQ(packet.Tell(), Packet::HEADER_SIZE);
}

TEST(PacketTest, ReservedCountIsPatchedBeforeTheRecords)
{
    Packet packet(MSG_ELEMENT_DESTROY);
    uint64_t countOffset = packet.ReserveCount();
    WriteValue(&packet, int32_t(7));
    ASSERT_TRUE(packet.PatchCount(countOffset, 1));
    // The two reserved bytes at offset 8 now hold 1, little-endian, followed by the int32 7.
    EXPECT_EQ(Bytes(packet), (std::vector<uint8_t>{0x02, 0x34, 0x52, 0x54, 0x0C, 0x00, 0x00, 0x00, 0x01, 0x00, 0x07,
                                                   0x00, 0x00, 0x00}));
    // Writing goes on after the records, not over them.
    WriteValue(&packet, uint8_t(0xAA));
    EXPECT_EQ(packet.GetSize(), 15u);
    EXPECT_EQ(packet.GetBuffer()[14], 0xAA);
}

TEST(PacketTest, PatchOutsideThePacketFails)
{
    Packet packet(MSG_ELEMENT_DESTROY);
    // A two-byte count at offset 7 would end at byte 9, past this 8-byte header-only packet, and
    // the failed patch leaves the size unchanged.
    EXPECT_FALSE(packet.PatchCount(7, 1));
    EXPECT_EQ(packet.GetSize(), Packet::HEADER_SIZE);
}
