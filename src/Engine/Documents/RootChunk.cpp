/*
 * Reads the top level of a chunk container. The first part is a four-byte signature whose last
 * byte selects compressed or plain mode. Next comes a version within the supported range, with one
 * extra header field in newer versions. Last is the root chunk, read either directly from the
 * stream or from a zlib-inflated copy of the payload. ReadContainer is the entry point, and both
 * of its paths end in ReadRoot, which hands the stream to Read to parse the chunk tree.
 */
#include "Engine/Chunk.h"

#include <zlib.h>

namespace Tessel3D
{

namespace
{

constexpr uint8_t MODE_COMPRESSED = 'Z';
constexpr uint8_t MODE_PLAIN = 0xFF;
constexpr uint32_t OLDEST_VERSION = 6;
constexpr uint32_t NEWEST_VERSION = 8;
// Versions after this one carry one more 32-bit header field.
constexpr uint32_t LAST_VERSION_WITHOUT_EXTRA_FIELD = 7;
// Deflate cannot expand data by more than about 1032:1, so a larger declared size
// is corrupt and must not be allocated.
constexpr uint64_t MAX_INFLATE_RATIO = 1032;

} // namespace

bool CRootChunk::ReadContainer(Stream* pStream)
{
    uint8_t signature[4];
    if (pStream->Read(signature, sizeof(signature)) != sizeof(signature) || signature[0] != 'H' ||
        signature[1] != 'B' || signature[2] != 'F' || (signature[3] != MODE_COMPRESSED && signature[3] != MODE_PLAIN))
        return false;

    uint32_t version, unused;
    // The extra field is consumed before the range test, so version 8 reads one more word while
    // version 7 does not. A version outside 6 to 8 fails either way.
    if (!ReadValue(pStream, version) || (version > LAST_VERSION_WITHOUT_EXTRA_FIELD && !ReadValue(pStream, unused)) ||
        version < OLDEST_VERSION || version > NEWEST_VERSION)
        return false;
    SetVersion(version);

    m_bCompressed = signature[3] == MODE_COMPRESSED;
    return m_bCompressed ? ReadCompressed(pStream) : ReadRoot(pStream);
}

bool CRootChunk::ReadCompressed(Stream* pStream)
{
    uint32_t uncompressedSize, compressedSize;
    if (!ReadValue(pStream, uncompressedSize) || !ReadValue(pStream, compressedSize) ||
        !ReadValue(pStream, m_CompressedTag))
        return false;

    // These checks use the real stream size, so a corrupt header cannot trigger an oversized
    // allocation.
    const uint64_t position = pStream->Tell();
    const uint64_t size = pStream->GetSize();
    // compressedSize is promoted to 64 bits before the multiplication, so the limit cannot wrap.
    // For example, 100 compressed bytes allow a declared size of at most 103200.
    if (position > size || compressedSize > size - position || uncompressedSize > compressedSize * MAX_INFLATE_RATIO)
        return false;

    std::vector<uint8_t> compressed(compressedSize);
    // A zero-length payload skips the read and leaves zlib to reject the empty input.
    if (compressedSize && pStream->Read(compressed.data(), compressedSize) != compressedSize)
        return false;

    std::vector<uint8_t> inflated(uncompressedSize);
    uLongf inflatedSize = uncompressedSize;
    // uncompress fails if the output would exceed the declared size. On success it sets
    // inflatedSize to the bytes actually produced, which may be fewer.
    if (uncompress(inflated.data(), &inflatedSize, compressed.data(), compressedSize) != Z_OK)
        return false;

    // Only the produced bytes are wrapped, so the root is never parsed from zero-filled tail
    // space.
    auto pInflated = MakeRef<CMemoryStream>(static_cast<const void*>(inflated.data()), uint64_t(inflatedSize));
    return ReadRoot(pInflated.Get());
}

bool CRootChunk::ReadRoot(Stream* pStream)
{
    uint32_t rootTypeId;
    // The root's own type id is read and discarded; Read then parses the chunk body that follows
    // it.
    return ReadValue(pStream, rootTypeId) && Read(pStream);
}

} // namespace Tessel3D
