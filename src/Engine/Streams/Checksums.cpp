/*
 * Hashing and checksum helpers: CRC-32 over memory, a whole stream or a name, plus MD5 and SHA-256
 * digests through OpenSSL's EVP interface. Name hashes feed zlib's CRC-32 one byte at a time and
 * can lowercase ASCII letters, so HashName ignores case only for A to Z. CMD5 owns an EVP digest
 * context for incremental hashing: construct it, call Update any number of times, then call
 * Finish.
 */
#include "Engine/Stream.h"

#include <openssl/evp.h>
#include <vector>
#include <zlib.h>

namespace Tessel3D
{

namespace
{

uint32_t HashBytes(std::string_view name, bool lowercase)
{
    // crc32_z with a null buffer returns the CRC's initial value.
    uLong crc = crc32_z(0, nullptr, 0);
    for (char c : name)
    {
        // Stops at an embedded NUL, so a view holding "ab", NUL, "c" hashes like "ab".
        if (c == '\0')
            break;
        if (lowercase && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        auto byte = static_cast<Bytef>(c);
        crc = crc32_z(crc, &byte, 1);
    }
    return static_cast<uint32_t>(crc);
}

} // namespace

uint32_t CRC32(const void* pData, size_t size)
{
    return static_cast<uint32_t>(crc32_z(0, static_cast<const Bytef*>(pData), size));
}

uint32_t ComputeStreamCRC32(Stream* pStream)
{
    constexpr size_t BLOCK = 1024 * 1024;
    std::vector<Bytef> block(BLOCK);
    uLong crc = crc32_z(0, nullptr, 0);
    // Reads from the stream's current position in 1 MiB blocks until Read returns 0.
    while (uint64_t read = pStream->Read(block.data(), BLOCK))
        crc = crc32_z(crc, block.data(), read);
    return static_cast<uint32_t>(crc);
}

uint32_t HashName(std::string_view name)
{
    return HashBytes(name, true);
}

uint32_t HashNameCaseSensitive(std::string_view name)
{
    return HashBytes(name, false);
}

CMD5::CMD5() : m_pContext(EVP_MD_CTX_new())
{
    EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(m_pContext), EVP_md5(), nullptr);
}

CMD5::~CMD5()
{
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(m_pContext));
}

void CMD5::Update(const void* pData, size_t size)
{
    EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(m_pContext), pData, size);
}

MD5Digest CMD5::Finish()
{
    MD5Digest digest{};
    // The digest is written into the zero-initialised bytes; the length output is not requested.
    EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(m_pContext), digest.bytes, nullptr);
    return digest;
}

MD5Digest ComputeMD5(const void* pData, size_t size)
{
    MD5Digest digest{};
    EVP_Digest(pData, size, digest.bytes, nullptr, EVP_md5(), nullptr);
    return digest;
}

SHA256Digest ComputeSHA256(const void* pData, size_t size)
{
    SHA256Digest digest{};
    EVP_Digest(pData, size, digest.bytes, nullptr, EVP_sha256(), nullptr);
    return digest;
}

} // namespace Tessel3D
