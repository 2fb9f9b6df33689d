#pragma once
// Textures carried in chunk documents: a texture chunk describes the image and
// holds one image-data child per mip level (PNG-encoded or raw 32-bit pixels).
// Once read, it decodes the levels into a Texture whose pixels are R, G, B, A bytes.

#include "Engine/Chunk.h"
#include "Engine/RefCounted.h"
#include "Engine/TesselReference.h"

#include <cstdint>
#include <memory>

namespace Tessel3D
{

enum ETextureFormat : uint16_t
{
    TEXTURE_FORMAT_PNG = 0,
    TEXTURE_FORMAT_RAW = 1,
};

// One mip level. The pixels live in an anonymous memory mapping of width × height × 4
// bytes, made on the first Lock and kept until the size changes or the level goes.
class CMipLevel
{
public:
    CMipLevel() = default;
    CMipLevel(const CMipLevel&) = delete;
    CMipLevel& operator=(const CMipLevel&) = delete;
    ~CMipLevel();

    // Sets the size and drops the old pixels; the new pixels read as zero. A size
    // whose byte count does not fit 64 bits leaves the level empty and fails.
    bool SetSize(uint64_t width, uint64_t height);
    // Back to an empty level of size 0 × 0.
    void Clear() { SetSize(0, 0); }

    uint64_t GetWidth() const { return m_Width; }
    uint64_t GetHeight() const { return m_Height; }
    uint64_t GetByteSize() const { return m_Width * m_Height * 4; }
    bool HasAlpha() const { return m_bAlpha; }
    void SetAlpha(bool bAlpha) { m_bAlpha = bAlpha; }

    // The pixels (rows top to bottom, 4 bytes per pixel), or nullptr for an empty
    // level or when the mapping cannot be made. Every successful Lock needs an Unlock.
    uint8_t* Lock();
    void Unlock();

private:
    void Unmap();

    uint64_t m_Width = 0;
    uint64_t m_Height = 0;
    bool m_bAlpha = false;
    uint8_t* m_pPixels = nullptr;
    uint32_t m_LockCount = 0;
};

class Texture : public CRefCounted
{
public:
    explicit Texture(size_t levelCount);

    size_t GetLevelCount() const { return m_LevelCount; }
    CMipLevel* GetLevel(size_t index) const { return index < m_LevelCount ? &m_pLevels[index] : nullptr; }

    // Queries on the current level, which is the first (0 when there are no levels).
    uint64_t GetWidth() const;
    uint64_t GetHeight() const;
    bool HasAlpha() const;

private:
    size_t m_LevelCount;
    std::unique_ptr<CMipLevel[]> m_pLevels;
};

// The payload of one mip level. Written back from the level's pixels when the
// parent texture holds raw pixels, else as stored.
class CImageDataChunk : public CDataChunk
{
public:
    CImageDataChunk() : CDataChunk(CHUNK_IMAGE_DATA) {}

    bool WriteData(Stream* pStream) override;
};

// A texture description; its children are the levels, child index = level number.
class CTextureChunk : public CChunk
{
public:
    CTextureChunk() : CChunk(CHUNK_TEXTURE) {}

    // 16 bytes: format (u16), a kept u16, width and height of level 0 (u32 each), a
    // kept u32. An empty payload means all zero.
    bool ReadData(Stream* pStream) override;
    // Decodes every level into a new texture.
    void OnLoaded() override;

    uint16_t GetFormat() const { return m_Format; }
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }
    Texture* GetTexture() const { return m_pTexture.Get(); }

private:
    void DecodeLevel(const CDataChunk& levelChunk, CMipLevel& level) const;
    void CopyRawLevel(const std::vector<uint8_t>& payload, uint64_t levelNumber, CMipLevel& level) const;

    uint16_t m_Format = 0;
    uint16_t m_Flags = 0;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    uint32_t m_Reserved = 0;
    TRef<Texture> m_pTexture;
};

} // namespace Tessel3D
