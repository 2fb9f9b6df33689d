/*
 * Holds a texture's fixed array of mip levels, and reports width, height and alpha from level 0.
 * With no level 0, these read as 0 and false.
 */
#include "Engine/Texture.h"

namespace Tessel3D
{

// The level count is fixed here; each level starts with default state.
Texture::Texture(size_t levelCount) : m_LevelCount(levelCount), m_pLevels(std::make_unique<CMipLevel[]>(levelCount)) {}

uint64_t Texture::GetWidth() const
{
    const CMipLevel* pLevel = GetLevel(0);
    return pLevel ? pLevel->GetWidth() : 0;
}

uint64_t Texture::GetHeight() const
{
    const CMipLevel* pLevel = GetLevel(0);
    return pLevel ? pLevel->GetHeight() : 0;
}

bool Texture::HasAlpha() const
{
    const CMipLevel* pLevel = GetLevel(0);
    return pLevel && pLevel->HasAlpha();
}

} // namespace Tessel3D
