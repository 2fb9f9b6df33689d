// Binary chunk containers (plain and compressed, every version), including the
// texture levels they carry.
#include "Engine/Chunk.h"
#include "Engine/Texture.h"

#include <cstddef>
#include <cstdint>

using namespace Tessel3D;

namespace
{

void Walk(const CChunk& chunk)
{
    if (auto* pTextureChunk = dynamic_cast<const CTextureChunk*>(&chunk); pTextureChunk && pTextureChunk->GetTexture())
    {
        Texture* pTexture = pTextureChunk->GetTexture();
        for (size_t i = 0; i < pTexture->GetLevelCount(); ++i)
        {
            CMipLevel* pLevel = pTexture->GetLevel(i);
            if (uint8_t* pPixels = pLevel->Lock())
            {
                // Touch the last pixel: the storage must cover the whole level.
                volatile uint8_t last = pPixels[pLevel->GetByteSize() - 1];
                (void)last;
                pLevel->Unlock();
            }
        }
    }
    CUnlimitedStream written;
    const_cast<CChunk&>(chunk).WriteData(&written);
    for (size_t i = 0; i < chunk.GetChildCount(); ++i)
        Walk(*chunk.GetChild(i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    CMemoryStream stream(static_cast<const void*>(pData), size);
    CRootChunk root;
    if (root.ReadContainer(&stream))
        Walk(root);
    return 0;
}
