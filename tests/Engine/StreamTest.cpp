/*
 * Specifies the binary stream layer: variable-length unsigned integers, length-prefixed UTF-8
 * strings, little-endian fixed-width values, and the bounds rules of memory, growable, range and
 * minimal streams. Encoders write into a growable stream whose bytes Contents copies for
 * comparison, and decoders then read the same stream after seeking back to the start. Failure
 * cases check that a failed read leaves its output variable untouched, and that an access outside
 * a stream's window neither moves nor writes.
 */
#include "Engine/Stream.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tessel3D;

namespace
{

std::vector<uint8_t> Contents(CUnlimitedStream& stream)
{
    // Copies only up to GetSize, not the whole capacity.
    return {stream.GetBuffer(), stream.GetBuffer() + stream.GetSize()};
}

} // namespace

TEST(VarUInt, EncodesSevenBitGroupsLeastSignificantFirst)
{
    struct Case
    {
        uint32_t value;
        std::vector<uint8_t> bytes;
    };
    // Trace for 300: its low seven bits are 0x2C, which gain the continuation bit to make 0xAC,
    // and the rest (300 >> 7 = 2) is the last byte 0x02. 0xFFFFFFFF needs five bytes: four groups
    // of seven bits hold 28 bits, and the last 4 bits give 0x0F.
    const Case cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x80, 0x01}},
        {300, {0xAC, 0x02}},
        {16383, {0xFF, 0x7F}},
        {16384, {0x80, 0x80, 0x01}},
        {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
    };
    for (const Case& c : cases)
    {
        CUnlimitedStream stream;
        ASSERT_TRUE(WriteVarUInt(&stream, c.value));
        EXPECT_EQ(Contents(stream), c.bytes) << c.value;
        EXPECT_EQ(GetVarUIntSize(c.value), c.bytes.size()) << c.value;
        stream.Seek(0, SEEK_ORIGIN_START);
        // Starts non-zero so that a decoder which writes nothing cannot pass the 0 case.
        uint32_t read = 1;
        ASSERT_TRUE(ReadVarUInt(&stream, read));
        EXPECT_EQ(read, c.value);
    }
}

TEST(VarUInt, FailsAfterFiveContinuationBytesOrAtTheEnd)
{
    // Five continuation bytes already carry 35 bits. The reader gives up after consuming exactly
    // five bytes and leaves the value unchanged.
    const uint8_t tooLong[] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x01};
    CMemoryStream stream(tooLong, sizeof(tooLong));
    uint32_t value = 42;
    EXPECT_FALSE(ReadVarUInt(&stream, value));
    EXPECT_EQ(stream.Tell(), 5u);
    EXPECT_EQ(value, 42u);

    const uint8_t truncated[] = {0x80};
    CMemoryStream shortStream(truncated, sizeof(truncated));
    EXPECT_FALSE(ReadVarUInt(&shortStream, value));

    uint8_t full[1];
    // A zero-length window, so even a one-byte encoding cannot be written.
    CMemoryStream fullStream(full, 0, CMemoryStream::ACCESS_WRITE);
    EXPECT_FALSE(WriteVarUInt(&fullStream, 1));
}

TEST(StringEncoding, WritesByteCountThenUtf8)
{
    CUnlimitedStream stream;
    ASSERT_TRUE(WriteString(&stream, ""));
    ASSERT_TRUE(WriteString(&stream, "h\xC3\xA9"));
    // The empty string is a single 0x00 length byte. The prefix counts bytes, not characters: 'h'
    // plus a two-byte character gives 0x03.
    EXPECT_EQ(Contents(stream), (std::vector<uint8_t>{0x00, 0x03, 'h', 0xC3, 0xA9}));

    stream.Seek(0, SEEK_ORIGIN_START);
    std::string text = "x";
    // consumed counts the prefix too: 1 for the empty string and 1 + 3 = 4 for the second.
    uint64_t consumed = 0;
    ASSERT_TRUE(ReadString(&stream, text, &consumed));
    EXPECT_EQ(text, "");
    EXPECT_EQ(consumed, 1u);
    ASSERT_TRUE(ReadString(&stream, text, &consumed));
    EXPECT_EQ(text, "h\xC3\xA9");
    EXPECT_EQ(consumed, 4u);
}

TEST(StringEncoding, RejectsShortDataAndReplacesInvalidUtf8)
{
    // The prefix is the five-byte 0xFFFFFFFF encoding from the table above, but only one byte
    // follows it, so the read fails and text keeps its old value.
    const uint8_t lying[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'a'}; // claims 4 GiB
    CMemoryStream lyingStream(lying, sizeof(lying));
    std::string text = "kept";
    EXPECT_FALSE(ReadString(&lyingStream, text));
    EXPECT_EQ(text, "kept");

    // Length 2 covers 'a' and 0xFF. The invalid byte becomes the three-byte replacement character,
    // so the result is longer than the stored count.
    const uint8_t invalid[] = {0x02, 'a', 0xFF};
    CMemoryStream invalidStream(invalid, sizeof(invalid));
    ASSERT_TRUE(ReadString(&invalidStream, text));
    EXPECT_EQ(text, "a\xEF\xBF\xBD");

    CUnlimitedStream out;
    // Writing replaces invalid bytes first, so the prefix 4 counts the replaced output and not the
    // two input bytes.
    ASSERT_TRUE(WriteString(&out, "a\xFF"));
    EXPECT_EQ(Contents(out), (std::vector<uint8_t>{0x04, 'a', 0xEF, 0xBF, 0xBD}));
}

TEST(FixedWidth, LittleEndianRawValuesAndBooleans)
{
    CUnlimitedStream stream;
    ASSERT_TRUE(WriteValue<uint16_t>(&stream, 0x1234));
    ASSERT_TRUE(WriteValue<float>(&stream, 1.5f));
    ASSERT_TRUE(WriteBool(&stream, true));
    // 0x1234 is stored low byte first. 1.5f is 0x3FC00000 in IEEE 754, giving 00 00 C0 3F, and
    // true is the single byte 0x01.
    EXPECT_EQ(Contents(stream), (std::vector<uint8_t>{0x34, 0x12, 0x00, 0x00, 0xC0, 0x3F, 0x01}));

    const uint8_t data[] = {0x07, 0x01, 0x02, 0x03};
    CMemoryStream in(data, sizeof(data));
    bool flag = false;
    ASSERT_TRUE(ReadBool(&in, flag));
    EXPECT_TRUE(flag); // any non-zero byte
    uint32_t value = 9;
    // After the one-byte bool, three bytes remain, so the four-byte read fails as a whole.
    EXPECT_FALSE(ReadValue(&in, value)); // only three bytes left
    EXPECT_EQ(value, 9u);
}

TEST(MemoryStream, StaysInsideItsWindow)
{
    uint8_t data[4] = {1, 2, 3, 4};
    CMemoryStream stream(data, sizeof(data), CMemoryStream::ACCESS_READ | CMemoryStream::ACCESS_WRITE);
    const uint8_t five[5] = {9, 9, 9, 9, 9};
    ASSERT_TRUE(stream.Seek(2, SEEK_ORIGIN_START));
    // From position 2, three bytes would end at 5, past the size of 4. Writes are all or nothing,
    // so the data and the position stay as they were.
    EXPECT_EQ(stream.Write(five, 3), 0u); // would pass the end: nothing written
    EXPECT_EQ(stream.Tell(), 2u);
    EXPECT_EQ(data[2], 3);
    // Two bytes fill positions 2 and 3 exactly, leaving data as 1, 2, 9, 9, which the read-only
    // stream below sees.
    EXPECT_EQ(stream.Write(five, 2), 2u);
    uint8_t buffer[8];
    EXPECT_EQ(stream.Read(buffer, 1), 0u); // position = size
    // A positive offset from the end seeks past it, 4 + 3 = 7. The seek succeeds, but reads and
    // writes there return 0.
    ASSERT_TRUE(stream.Seek(3, SEEK_ORIGIN_END));
    EXPECT_EQ(stream.Tell(), 7u);
    EXPECT_EQ(stream.Read(buffer, 1), 0u);
    EXPECT_EQ(stream.Write(five, 1), 0u);
    // 7 - 8 wraps below zero in the unsigned position, and the seek is still accepted.
    ASSERT_TRUE(stream.Seek(-8, SEEK_ORIGIN_CURRENT)); // wraps below zero: nothing readable
    EXPECT_EQ(stream.Read(buffer, 1), 0u);
    EXPECT_EQ(stream.Write(five, 1), 0u);
    // 3 is not one of the origin constants, so the seek is rejected.
    EXPECT_FALSE(stream.Seek(0, 3));

    // The const-pointer constructor gives read-only access. Asking for 8 bytes returns the 4 that
    // exist.
    CMemoryStream readOnly(static_cast<const void*>(data), sizeof(data));
    EXPECT_EQ(readOnly.Write(five, 1), 0u);
    EXPECT_EQ(readOnly.Read(buffer, 8), 4u);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 4), (std::vector<uint8_t>{1, 2, 9, 9}));
    uint64_t seconds;
    // Memory streams have no timestamp.
    EXPECT_FALSE(readOnly.GetModifiedTime(seconds));
}

TEST(UnlimitedStream, GrowsByDoublingFromTheInlineBuffer)
{
    CUnlimitedStream stream;
    std::vector<uint8_t> data(5000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    EXPECT_EQ(stream.Write(data.data(), 100), 100u);
    // Capacity starts at 4096. Writing 5000 bytes doubles it once to 8192, and growing the size to
    // 25000 doubles it twice more, through 16384 to 32768.
    EXPECT_EQ(stream.GetCapacity(), 4096u);
    ASSERT_TRUE(stream.Seek(0, SEEK_ORIGIN_START));
    EXPECT_EQ(stream.Write(data.data(), data.size()), data.size());
    EXPECT_EQ(stream.GetCapacity(), 8192u);
    EXPECT_EQ(stream.GetSize(), 5000u);
    EXPECT_EQ(Contents(stream), data);
    ASSERT_TRUE(stream.Seek(0, SEEK_ORIGIN_END));
    std::vector<uint8_t> more(20000, 1);
    EXPECT_EQ(stream.Write(more.data(), more.size()), more.size());
    EXPECT_EQ(stream.GetCapacity(), 32768u);
    EXPECT_EQ(stream.GetSize(), 25000u);
}

TEST(UnlimitedStream, SeekPastTheEndZeroFillsAndStaysInBounds)
{
    CUnlimitedStream stream;
    const uint8_t bytes[] = {1, 2, 3};
    stream.Write(bytes, 3);
    // Ten past the end of a 3-byte stream is position 13. A one-byte write there gives size 14,
    // with ten zero bytes filling the gap.
    ASSERT_TRUE(stream.Seek(10, SEEK_ORIGIN_END));
    EXPECT_EQ(stream.Write(bytes, 1), 1u);
    EXPECT_EQ(stream.GetSize(), 3u + 11u);
    std::vector<uint8_t> expected = {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(Contents(stream), expected);

    // Past the capacity: the buffer follows the size, so reading the gap and
    // handing over the buffer stay inside allocated storage.
    ASSERT_TRUE(stream.Seek(100000, SEEK_ORIGIN_START));
    // A seek past capacity grows the size to the new position without any write.
    EXPECT_EQ(stream.GetSize(), 100000u);
    EXPECT_GE(stream.GetCapacity(), 100000u);
    ASSERT_TRUE(stream.Seek(99990, SEEK_ORIGIN_START));
    std::vector<uint8_t> gap(20, 0xEE);
    // From 99990 only ten bytes remain before the size of 100000, and they are the zero fill.
    EXPECT_EQ(stream.Read(gap.data(), gap.size()), 10u);
    EXPECT_EQ(gap[0], 0);
    EXPECT_EQ(gap[9], 0);
    EXPECT_EQ(stream.GetBuffer()[99999], 0);
    EXPECT_EQ(stream.Write(bytes, 3), 3u);
    EXPECT_EQ(stream.GetSize(), 100003u);

    // A position the buffer cannot grow to is refused and the stream stays usable.
    EXPECT_FALSE(stream.Seek(-1, SEEK_ORIGIN_START));
    EXPECT_FALSE(stream.Seek(int64_t(1) << 40, SEEK_ORIGIN_START));
    EXPECT_EQ(stream.Tell(), 100003u);
    EXPECT_EQ(stream.GetSize(), 100003u);
    EXPECT_EQ(stream.Write(bytes, 1), 1u);
}

TEST(StreamRangeStream, ReadsAndWritesOnlyItsRange)
{
    std::vector<uint8_t> data(200);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i);
    auto inner =
        MakeRef<CMemoryStream>(data.data(), data.size(), CMemoryStream::ACCESS_READ | CMemoryStream::ACCESS_WRITE);
    // A window of 10 bytes starting at offset 100 of the inner stream.
    CStreamRangeStream range(inner.Get(), 100, 10);
    EXPECT_EQ(range.GetSize(), 10u);
    ASSERT_TRUE(range.Seek(4, SEEK_ORIGIN_START));
    uint8_t buffer[20] = {};
    // From range position 4, only 6 of the 20 requested bytes remain: inner bytes 104 to 109.
    EXPECT_EQ(range.Read(buffer, 20), 6u);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 6), (std::vector<uint8_t>{104, 105, 106, 107, 108, 109}));
    EXPECT_EQ(range.Read(buffer, 1), 0u);

    // Another user of the inner stream moves it; the range re-seeks before each access.
    inner->Seek(0, SEEK_ORIGIN_START);
    // Two before the range's end is range position 8, which is inner byte 108. Three bytes would
    // pass the range's end, so none are written, while two land on 108 and 109 and leave 110
    // untouched.
    ASSERT_TRUE(range.Seek(-2, SEEK_ORIGIN_END));
    const uint8_t three[] = {0xA, 0xB, 0xC};
    EXPECT_EQ(range.Write(three, 3), 0u);
    EXPECT_EQ(range.Write(three, 2), 2u);
    EXPECT_EQ(data[108], 0xA);
    EXPECT_EQ(data[109], 0xB);
    EXPECT_EQ(data[110], 110);
}

TEST(Stream, DefaultSizeRestoresThePosition)
{
    // A stream that only implements the pure operations gets GetSize from Seek/Tell.
    class CBareStream : public Stream
    {
    public:
        uint64_t Read(void* p, uint64_t n) override { return m_Inner.Read(p, n); }
        uint64_t Write(const void* p, uint64_t n) override { return m_Inner.Write(p, n); }
        // Only the pure operations are forwarded. GetSize and the modified-time calls come from
        // the base Stream.
        bool Seek(int64_t offset, int origin) override { return m_Inner.Seek(offset, origin); }
        uint64_t Tell() override { return m_Inner.Tell(); }
        CUnlimitedStream m_Inner;
    } stream;
    stream.Write("abcdef", 6);
    stream.Seek(2, SEEK_ORIGIN_START);
    // The base GetSize measures via Seek and Tell and then returns to the earlier position, 2.
    EXPECT_EQ(stream.GetSize(), 6u);
    EXPECT_EQ(stream.Tell(), 2u);
    uint64_t seconds;
    // The base class supports no timestamps in either direction.
    EXPECT_FALSE(stream.SetModifiedTime(1));
    EXPECT_FALSE(stream.GetModifiedTime(seconds));
}
