/*
 * Checks the checksum and hash functions against known values. It covers CRC-32 over buffers and
 * over the rest of a stream, case-folding name hashes built on CRC-32, and MD5 and SHA-256 digests
 * printed as hex.
 */
#include "Engine/Stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessel3D;

namespace
{

// Produces lowercase hex with two digits per byte, high nibble first, so 0xA5 becomes "a5".
template <size_t N> std::string Hex(const uint8_t (&bytes)[N])
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes)
    {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

} // namespace

TEST(Checksums, Crc32KnownValues)
{
    EXPECT_EQ(CRC32("", 0), 0u);
    // 0xCBF43926 is the standard CRC-32 check value for "123456789".
    EXPECT_EQ(CRC32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(CRC32("The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
}

TEST(Checksums, StreamCrc32CoversFromThePositionToTheEndAcrossBlocks)
{
    // Just over three megabytes, so a reader working in blocks needs several full blocks plus a
    // short tail.
    std::vector<uint8_t> data(3 * 1024 * 1024 + 17);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 31 + (i >> 12));
    CMemoryStream stream(data.data(), data.size());
    EXPECT_EQ(ComputeStreamCRC32(&stream), CRC32(data.data(), data.size()));
    // The stream is left at its end after hashing.
    EXPECT_EQ(stream.Tell(), data.size());
    stream.Seek(10, SEEK_ORIGIN_START);
    // Starting from position 10, only the remaining bytes are covered.
    EXPECT_EQ(ComputeStreamCRC32(&stream), CRC32(data.data() + 10, data.size() - 10));
}

TEST(Checksums, HashNameIgnoresAsciiCaseAndStopsAtNul)
{
    // For text with no letters, HashName equals plain CRC-32.
    EXPECT_EQ(HashName("123456789"), 0xCBF43926u);
    EXPECT_EQ(HashName("OnPlayerJoin"), CRC32("onplayerjoin", 12));
    EXPECT_EQ(HashName("ONPLAYERJOIN"), HashName("onPlayerJoin"));
    // Hashing stops at the first NUL, so "ab\0cd" hashes like "AB", which folds to "ab".
    EXPECT_EQ(HashName(std::string_view("ab\0cd", 5)), HashName("AB"));
    EXPECT_EQ(HashName("\xC3\x89t\xC3\xA9"), CRC32("\xC3\x89t\xC3\xA9", 5)); // only ASCII letters fold
    EXPECT_EQ(HashNameCaseSensitive("Lua"), CRC32("Lua", 3));
    EXPECT_NE(HashNameCaseSensitive("Lua"), HashNameCaseSensitive("lua"));
}

TEST(Checksums, Md5AndSha256KnownVectors)
{
    EXPECT_EQ(Hex(ComputeMD5("", 0).bytes), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Hex(ComputeMD5("abc", 3).bytes), "900150983cd24fb0d6963f7d28e17f72");
    CMD5 md5;
    md5.Update("message ", 8);
    md5.Update("digest", 6);
    // Two Update calls give the same digest as hashing "message digest" in one go.
    EXPECT_EQ(Hex(md5.Finish().bytes), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(Hex(ComputeSHA256("abc", 3).bytes), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Hex(ComputeSHA256("", 0).bytes), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}
