/*
 * Round-trip tests for the vehicle damage wire format. Encode writes a damage state with
 * WriteVehicleDamage into a growable stream and returns the bytes written. Decode reads bytes back
 * with ReadVehicleDamage. Each damage kind is checked against a fixed byte encoding in both
 * directions. The tests also show that values a kind does not carry, or values wider than their
 * bits, are dropped or cut down. A truncated full encoding fails and leaves the caller's state as
 * it was.
 */
#include "World/Entities/VehicleDamage.h"

#include "Engine/Stream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Tessel3D;
using testing::ElementsAreArray;

namespace
{

std::vector<uint8_t> Encode(const SVehicleDamage& damage)
{
    CUnlimitedStream stream;
    EXPECT_TRUE(WriteVehicleDamage(&stream, damage));
    // Copies only the GetSize() bytes actually written, not the stream's whole buffer.
    return {stream.GetBuffer(), stream.GetBuffer() + stream.GetSize()};
}

// Decodes the bytes, which must be consumed exactly.
SVehicleDamage Decode(const std::vector<uint8_t>& bytes)
{
    CMemoryStream stream(bytes.data(), bytes.size());
    SVehicleDamage damage;
    EXPECT_TRUE(ReadVehicleDamage(&stream, damage));
    EXPECT_EQ(stream.Tell(), bytes.size());
    return damage;
}

SVehicleDamage FullDamage()
{
    // Full kind with all four groups set, in the aggregate's order: kind, group A, B, C, then D.
    return {EVehicleDamageKind::Full, {1, 2, 3, 0, 1, 2}, {1, 0, 1, 1}, {3, 2, 1, 0, 3, 2, 1}, {1, 2, 3, 0}};
}

SVehicleDamage LightDamage()
{
    // Light kind fills only group D; groups A to C stay empty.
    return {EVehicleDamageKind::Light, {}, {}, {}, {1, 3, 0, 0}};
}

struct SDamageCase
{
    const char* m_pName;
    SVehicleDamage m_Damage;
    std::vector<uint8_t> m_Bytes;
};

} // namespace

TEST(VehicleDamageTest, EachKindHasItsEncoding)
{
    const SDamageCase cases[] = {
        {"none", {}, {0x00}},
        {"reserved", {EVehicleDamageKind::Reserved, {}, {}, {}, {}}, {0x03}},
        // kind | D0 << 2 | D1 << 4
        {"light", LightDamage(), {0x36}},
        // A word: kind, group A from bit 2, B from bit 14, C from bit 18; then group D.
        {"full", FullDamage(), {0xE5, 0x64, 0x6F, 0x6C, 0x39}},
    };
    for (const SDamageCase& test : cases)
    {
        // The cases share one set of assertions, so the trace names the failing case.
        SCOPED_TRACE(test.m_pName);
        EXPECT_THAT(Encode(test.m_Damage), ElementsAreArray(test.m_Bytes));
        EXPECT_EQ(Decode(test.m_Bytes), test.m_Damage);
    }
}

TEST(VehicleDamageTest, ValuesTheKindDoesNotCarryReadAsZero)
{
    SVehicleDamage light = FullDamage();
    light.m_Kind = EVehicleDamageKind::Light;
    // Light encodes only D0 and D1 (see the layout comment in the case table), so the full D {1,
    // 2, 3, 0} comes back as {1, 2, 0, 0} and groups A to C as empty.
    EXPECT_EQ(Decode(Encode(light)), (SVehicleDamage{EVehicleDamageKind::Light, {}, {}, {}, {1, 2, 0, 0}}));

    // Values wider than their bits keep their low bits.
    SVehicleDamage wide = FullDamage();
    // 5 reads back as 1 once it is cut to its bits.
    wide.m_GroupA[0] = 5;
    // 2 cut to its bits reads back as FullDamage's 0 here, so the expected state keeps that entry
    // unchanged.
    wide.m_GroupB[1] = 2;
    SVehicleDamage expected = FullDamage();
    expected.m_GroupA[0] = 1;
    EXPECT_EQ(Decode(Encode(wide)), expected);
}

TEST(VehicleDamageTest, ACutFullStateFailsAndKeepsTheOldState)
{
    // The full encoding without its last byte, which is the group D byte in the layout above.
    const std::vector<uint8_t> cut = {0xE5, 0x64, 0x6F, 0x6C};
    CMemoryStream stream(cut.data(), cut.size());
    SVehicleDamage damage = LightDamage();
    EXPECT_FALSE(ReadVehicleDamage(&stream, damage));
    // The failed read must not write partial results: damage still equals the LightDamage it held
    // before.
    EXPECT_EQ(damage, LightDamage());
}
