/*
 * Computes client file name hashes and copies streams block by block.
 */
#include "Resources/ClientFiles.h"
#include "Engine/Text.h"

#include <vector>

namespace Tessel3D
{

std::string GetClientFileNameHash(std::string_view name)
{
    static constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
    std::string lowered = ToLowerAscii(name);
    SHA256Digest digest = ComputeSHA256(lowered.data(), lowered.size());
    std::string hash;
    hash.reserve(sizeof(digest.bytes) * 2);
    for (uint8_t byte : digest.bytes)
    {
        // High nibble first, so a byte 0x3A becomes the digits 3 then A.
        hash += HEX_DIGITS[byte >> 4];
        hash += HEX_DIGITS[byte & 0x0F];
    }
    return hash;
}

bool CopyStream(Stream* pSource, Stream* pTarget)
{
    constexpr size_t BLOCK = 1024 * 1024;
    std::vector<uint8_t> block(BLOCK);
    // The loop ends when Read returns 0; a write shorter than the block just read stops it with
    // false.
    while (uint64_t read = pSource->Read(block.data(), BLOCK))
    {
        if (pTarget->Write(block.data(), read) != read)
            return false;
    }
    return true;
}

} // namespace Tessel3D
