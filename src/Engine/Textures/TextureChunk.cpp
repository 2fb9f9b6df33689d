#include "Engine/Log.h"
#include "Engine/Texture.h"
#include "Textures/PngDecoder.h"

#include <cstring>

namespace Tessel3D
{

// Reads a texture chunk's header fields, then builds one mip level per child chunk from the data
// children's payloads. The format decides whether a payload is decoded as PNG or copied as raw
// RGBA. CImageDataChunk::WriteData writes raw levels back from their current pixel memory.
bool CTextureChunk::ReadData(Stream* pStream)
{
    // An empty stream is accepted and keeps the header fields at their defaults.
    if (pStream->GetSize() == 0)
        return true;
    // Fields are read in order; the first short read stops the chain and fails.
    return ReadValue(pStream, m_Format) && ReadValue(pStream, m_Flags) && ReadValue(pStream, m_Width) &&
           ReadValue(pStream, m_Height) && ReadValue(pStream, m_Reserved);
}

void CTextureChunk::OnLoaded()
{
    // Level i belongs to child i, so the levels line up with the child indices.
    m_pTexture = MakeRef<Texture>(GetChildCount());
    for (size_t i = 0; i < GetChildCount(); ++i)
    {
        // A level is the raw payload of any data child: image data, plain data or an
        // unknown kind (which loads as plain data). Other children leave their level empty.
        if (auto* pLevelChunk = dynamic_cast<CDataChunk*>(GetChild(i)))
            DecodeLevel(*pLevelChunk, *m_pTexture->GetLevel(i));
    }
}

void CTextureChunk::DecodeLevel(const CDataChunk& levelChunk, CMipLevel& level) const
{
    const std::vector<uint8_t>& payload = levelChunk.GetData();
    switch (m_Format)
    {
    case TEXTURE_FORMAT_PNG:
    {
        // The payload is wrapped without copying; it stays owned by the child chunk for the whole
        // decode.
        auto pPayload = MakeRef<CMemoryStream>(static_cast<const void*>(payload.data()), uint64_t(payload.size()));
        // A payload that is not a PNG just leaves its level empty; a broken PNG is worth a warning.
        std::string error;
        if (DecodePng(pPayload.Get(), level, error) == EPngResult::Failed)
            LogWarning("Cannot decode level %llu of texture %s: %s",
                       static_cast<unsigned long long>(levelChunk.GetIndex()), GetName().c_str(), error.c_str());
        break;
    }
    case TEXTURE_FORMAT_RAW:
        CopyRawLevel(payload, levelChunk.GetIndex(), level);
        break;
    default:
        // An unknown format leaves the level empty.
        LogError("Unknown texture format %d in texture %s!", m_Format, GetName().c_str());
        break;
    }
}

void CTextureChunk::CopyRawLevel(const std::vector<uint8_t>& payload, uint64_t levelNumber, CMipLevel& level) const
{
    // Level n is the full size halved n times; for example, 256x128 at level 2 is 64x32 and needs
    // 64*32*4 = 8192 bytes. The shift is taken modulo 64 to stay within the 64-bit shift range.
    const unsigned shift = levelNumber % 64;
    const uint64_t width = uint64_t(m_Width) >> shift;
    const uint64_t height = uint64_t(m_Height) >> shift;
    // Only a payload that really holds the level's pixels is copied.
    if (width != 0 && height > payload.size() / 4 / width)
    {
        LogWarning("Level %llu of texture %s is shorter than its %llux%llu pixels",
                   static_cast<unsigned long long>(levelNumber), GetName().c_str(),
                   static_cast<unsigned long long>(width), static_cast<unsigned long long>(height));
        return;
    }
    // Raw levels are always treated as RGBA with alpha.
    level.SetSize(width, height);
    level.SetAlpha(true);
    // A zero-sized level, such as a side halved down to 0, has nothing to copy.
    if (level.GetByteSize() == 0)
        return;
    if (uint8_t* pPixels = level.Lock())
    {
        // The size check above guarantees that the payload holds at least this many bytes.
        memcpy(pPixels, payload.data(), level.GetByteSize());
        level.Unlock();
    }
}

bool CImageDataChunk::WriteData(Stream* pStream)
{
    const auto* pTextureChunk = dynamic_cast<const CTextureChunk*>(GetParent());
    const Texture* pTexture = pTextureChunk ? pTextureChunk->GetTexture() : nullptr;
    CMipLevel* pLevel = pTexture ? pTexture->GetLevel(GetIndex()) : nullptr;
    // For raw textures the live pixels are written, so edits made through the level are saved;
    // otherwise the stored payload is written as loaded.
    if (pLevel && pTextureChunk->GetFormat() == TEXTURE_FORMAT_RAW)
    {
        const uint64_t size = pLevel->GetByteSize();
        if (size == 0)
            return true;
        uint8_t* pPixels = pLevel->Lock();
        // The level is unlocked only when Lock succeeded.
        const bool bWritten = pPixels && pStream->Write(pPixels, size) == size;
        if (pPixels)
            pLevel->Unlock();
        return bWritten;
    }
    const std::vector<uint8_t>& data = GetData();
    return data.empty() || pStream->Write(data.data(), data.size()) == data.size();
}

} // namespace Tessel3D
