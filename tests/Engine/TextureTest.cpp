/*
 * Checks loading of texture chunks from an element document: a raw format whose mip levels halve
 * in size, PNG levels decoded to RGBA, logging of unknown formats and broken levels, and writing
 * levels back out. Helpers build a small PNG in memory with zlib compression and CRC-32, build the
 * fixed texture description, and wrap it in a document with one image-data child per level, loaded
 * through the chunk helpers. LevelPixels locks a level, copies GetByteSize bytes and unlocks,
 * returning empty when the lock gives no pixels.
 */
#include "Engine/Texture.h"
#include "ChunkBytes.h"
#include "Engine/Log.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessel3D;
using namespace ChunkBytes;

namespace
{

void AppendU32BigEndian(Bytes& out, uint32_t value)
{
    // PNG stores chunk lengths and CRCs with the most significant byte first.
    for (int i = 3; i >= 0; --i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// The length counts only the data, and the CRC covers the type and data but not the length, which
// is why typed is built separately.
void AppendPngChunk(Bytes& out, const char* type, const Bytes& data)
{
    AppendU32BigEndian(out, uint32_t(data.size()));
    Bytes typed(type, type + 4);
    Append(typed, data);
    Append(out, typed);
    AppendU32BigEndian(out, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
}

// A PNG with the given header whose image data is the rows (each without its filter
// byte), compressed as one IDAT chunk.
Bytes MakePng(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colorType, const std::vector<Bytes>& rows)
{
    // The standard 8-byte PNG signature.
    Bytes out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    AppendU32BigEndian(header, width);
    AppendU32BigEndian(header, height);
    // The header continues with bit depth and colour type, then compression, filter and interlace
    // methods, all zero.
    Append(header, Bytes{bitDepth, colorType, 0, 0, 0});
    AppendPngChunk(out, "IHDR", header);

    Bytes raw;
    for (const Bytes& row : rows)
    {
        // Filter type 0 means each row is stored exactly as given.
        raw.push_back(0); // no filter
        Append(raw, row);
    }
    // compressBound is the worst-case size. The buffer is then cut to the size compress reports.
    Bytes compressed(compressBound(raw.size()));
    uLongf compressedSize = compressed.size();
    compress(compressed.data(), &compressedSize, raw.data(), raw.size());
    compressed.resize(compressedSize);
    AppendPngChunk(out, "IDAT", compressed);
    AppendPngChunk(out, "IEND", {});
    return out;
}

// 16 bytes: a 16-bit format, a 16-bit zero, width, height, and a 32-bit zero.
Bytes TexturePayload(uint16_t format, uint32_t width, uint32_t height)
{
    Bytes out;
    AppendU16(out, format);
    AppendU16(out, 0);
    AppendU32(out, width);
    AppendU32(out, height);
    AppendU32(out, 0);
    return out;
}

// Loads a document holding one texture chunk with a level child per payload.
struct LoadedTexture
{
    std::unique_ptr<CElementChunk> pDocument;
    CTextureChunk* pChunk = nullptr;
};

LoadedTexture LoadTexture(const Bytes& description, const std::vector<Bytes>& levels)
{
    // The name "tex" is what the log messages quote.
    Node texture{CHUNK_TEXTURE, "tex", description, {}, {}, {}};
    for (const Bytes& level : levels)
        texture.children.push_back(Node{CHUNK_IMAGE_DATA, "", level, {}, {}, {}});
    LoadedTexture loaded;
    loaded.pDocument = Load(PlainContainer({Element("doc", "", {}, {texture})}));
    if (loaded.pDocument)
        loaded.pChunk = dynamic_cast<CTextureChunk*>(loaded.pDocument->GetChild(0));
    return loaded;
}

Bytes LevelPixels(CMipLevel& level)
{
    uint8_t* pPixels = level.Lock();
    // A level with no pixels gives an empty vector, which the PNG cases use for a level that stays
    // empty.
    if (!pPixels)
        return {};
    Bytes pixels(pPixels, pPixels + level.GetByteSize());
    level.Unlock();
    return pixels;
}

Bytes Pattern(size_t size, uint8_t seed)
{
    Bytes out(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = uint8_t(i * 7 + seed);
    return out;
}

} // namespace

TEST(Texture, RawLevelsHalveWithEachLevel)
{
    // At 4 bytes per pixel, 64 x 32 needs 8192 bytes, and each level halves both sides. An 8 x 4
    // level would need 128 bytes but gets 10, so it reports 0 x 0.
    const std::vector<Bytes> levels = {Pattern(64 * 32 * 4, 1), Pattern(32 * 16 * 4, 2), Pattern(16 * 8 * 4, 3),
                                       Pattern(10, 4)}; // the last level is too short for 8 x 4 pixels
    LoadedTexture loaded = LoadTexture(TexturePayload(TEXTURE_FORMAT_RAW, 64, 32), levels);
    ASSERT_NE(loaded.pChunk, nullptr);
    Texture* pTexture = loaded.pChunk->GetTexture();
    ASSERT_NE(pTexture, nullptr);
    ASSERT_EQ(pTexture->GetLevelCount(), 4u);

    const uint64_t expectedSizes[][2] = {{64, 32}, {32, 16}, {16, 8}, {0, 0}};
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        CMipLevel* pLevel = pTexture->GetLevel(i);
        EXPECT_EQ(pLevel->GetWidth(), expectedSizes[i][0]);
        EXPECT_EQ(pLevel->GetHeight(), expectedSizes[i][1]);
        // Pixels are compared only for the three complete levels.
        if (i < 3)
        {
            EXPECT_EQ(LevelPixels(*pLevel), levels[i]);
        }
    }

    EXPECT_EQ(pTexture->GetWidth(), 64u);
    EXPECT_EQ(pTexture->GetHeight(), 32u);
    EXPECT_TRUE(pTexture->HasAlpha());

    // Raw levels are written back from their pixels.
    CUnlimitedStream written;
    // Child 2 is the third level, 16 x 8.
    ASSERT_TRUE(loaded.pChunk->GetChild(2)->WriteData(&written));
    EXPECT_EQ(Bytes(written.GetBuffer(), written.GetBuffer() + written.GetSize()), levels[2]);
}

TEST(Texture, DecodesPngLevelsToRgba)
{
    const struct
    {
        const char* label;
        Bytes png;
        Bytes pixels; // empty: the level stays empty
        bool alpha;
    } cases[] = {
        {"grey with alpha", MakePng(1, 1, 8, 4, {{0x10, 0x80}}), {0x10, 0x10, 0x10, 0x80}, true},
        {"RGB", MakePng(2, 1, 8, 2, {{1, 2, 3, 4, 5, 6}}), {1, 2, 3, 0xFF, 4, 5, 6, 0xFF}, false},
        {"grey", MakePng(1, 2, 8, 0, {{0x33}, {0x44}}), {0x33, 0x33, 0x33, 0xFF, 0x44, 0x44, 0x44, 0xFF}, false},
        {"RGBA", MakePng(1, 1, 8, 6, {{1, 2, 3, 4}}), {1, 2, 3, 4}, true},
        {"16-bit grey", MakePng(1, 1, 16, 0, {{0x12, 0x34}}), {}, false},
        {"palette", MakePng(1, 1, 8, 3, {{0}}), {}, false},
        {"missing image rows", MakePng(4, 4, 8, 6, {{1, 2, 3, 4}}), {}, false},
        {"huge dimensions", MakePng(100000, 100000, 8, 6, {}), {}, false},
        {"too many pixels", MakePng(10000, 10000, 8, 6, {}), {}, false},
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a'}, {}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A PNG level takes its size from the image, so the description's width and height are
        // zero.
        LoadedTexture loaded = LoadTexture(TexturePayload(TEXTURE_FORMAT_PNG, 0, 0), {c.png});
        ASSERT_NE(loaded.pChunk, nullptr);
        ASSERT_NE(loaded.pChunk->GetTexture(), nullptr);
        CMipLevel* pLevel = loaded.pChunk->GetTexture()->GetLevel(0);
        EXPECT_EQ(LevelPixels(*pLevel), c.pixels);
        EXPECT_EQ(pLevel->HasAlpha(), c.alpha);

        // PNG levels are written back as stored.
        CUnlimitedStream written;
        ASSERT_TRUE(loaded.pChunk->GetChild(0)->WriteData(&written));
        EXPECT_EQ(Bytes(written.GetBuffer(), written.GetBuffer() + written.GetSize()), c.png);
    }
}

TEST(Texture, OnlyABrokenPngLevelIsLogged)
{
    CLogCapture log;
    // The first level is not a PNG at all and the second is 16-bit. Only the second produces a
    // line, which names its index 1 and the reason.
    LoadedTexture loaded = LoadTexture(TexturePayload(TEXTURE_FORMAT_PNG, 0, 0),
                                       {{'G', 'I', 'F', '8', '9', 'a'}, MakePng(1, 1, 16, 0, {{0x12, 0x34}})});
    ASSERT_NE(loaded.pChunk, nullptr);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Cannot decode level 1 of texture tex: Unsupported bit depth"});
}

TEST(Texture, UnknownFormatIsLoggedAndLeavesLevelsEmpty)
{
    std::vector<std::string> lines;
    // Log lines reach the vector through the user pointer. The observer is removed right after
    // loading so no later logging writes into this local vector.
    SetLogObserver([](void* pUser, int, std::string_view line)
                   { static_cast<std::vector<std::string>*>(pUser)->emplace_back(line); },
                   &lines);
    // Format 7 is unknown, so the level exists but holds zero bytes.
    LoadedTexture loaded = LoadTexture(TexturePayload(7, 2, 2), {Pattern(16, 0)});
    SetLogObserver(nullptr, nullptr);

    ASSERT_NE(loaded.pChunk, nullptr);
    EXPECT_EQ(loaded.pChunk->GetTexture()->GetLevel(0)->GetByteSize(), 0u);
    EXPECT_EQ(lines, std::vector<std::string>{"Unknown texture format 7 in texture tex!"});
}

TEST(Texture, EmptyDescriptionMeansZeroes)
{
    // With an empty description every field reads as zero, and format 0 is PNG. The width then
    // comes from the decoded 1 x 1 image.
    LoadedTexture loaded = LoadTexture({}, {MakePng(1, 1, 8, 6, {{9, 8, 7, 6}})});
    ASSERT_NE(loaded.pChunk, nullptr);
    EXPECT_EQ(loaded.pChunk->GetFormat(), TEXTURE_FORMAT_PNG);
    EXPECT_EQ(loaded.pChunk->GetTexture()->GetWidth(), 1u);

    // A description cut short is a corrupt document.
    EXPECT_EQ(LoadTexture(Bytes{1, 0, 0}, {}).pDocument, nullptr);
}
