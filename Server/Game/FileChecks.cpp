/*
 * Builds the list of checked client files and handles both halves of message 149. AddFile hashes a
 * reference file in 1024-byte blocks and stores its MD5 digest as four little-endian words.
 * WriteRequest sends the game paths in entry order. CheckReply expects the same count followed by
 * the digests in that same order, so a reply matches only the entries that its request listed.
 */
#include "Game/FileChecks.h"

#include "Engine/FileSystem.h"
#include "Engine/Log.h"
#include "Engine/Stream.h"

#include <algorithm>
#include <iterator>

using namespace Tessel3D;

namespace
{

constexpr size_t HASH_BLOCK = 1024;

uint32_t ReadLittleEndian32(const uint8_t* pBytes)
{
    return uint32_t(pBytes[0]) | uint32_t(pBytes[1]) << 8 | uint32_t(pBytes[2]) << 16 | uint32_t(pBytes[3]) << 24;
}

} // namespace

bool CFileChecks::AddFile(std::string_view gamePath, std::string_view source, CFileSystem& fileSystem)
{
    std::string sourceText(source), gamePathText(gamePath);
    LogInfo("Adding anticheat file %s. Game path: %s", sourceText.c_str(), gamePathText.c_str());
    if (source.empty())
    {
        LogWarning("An anticheat file path is blank.");
        return false;
    }
    TRef<Stream> pFile = fileSystem.Open(source, false);
    if (!pFile)
    {
        LogWarning("Failed to read anticheat file %s.", sourceText.c_str());
        return false;
    }

    CMD5 md5;
    uint8_t block[HASH_BLOCK];
    // Reading stops at the first read that returns 0 bytes.
    while (uint64_t got = pFile->Read(block, sizeof(block)))
        md5.Update(block, got);
    MD5Digest digest = md5.Finish();

    // The entry is appended only after the whole file was hashed, so a skipped file leaves no
    // entry.
    SFileCheckEntry& entry = m_Entries.emplace_back(SFileCheckEntry{gamePathText, sourceText, {}});
    for (int i = 0; i < 4; ++i)
        entry.m_Digest[i] = ReadLittleEndian32(digest.bytes + 4 * i);
    return true;
}

void CFileChecks::WriteRequest(Stream* pStream) const
{
    WriteValue(pStream, static_cast<uint32_t>(m_Entries.size()));
    for (const SFileCheckEntry& entry : m_Entries)
        WriteString(pStream, entry.m_GamePath);
}

EFileCheckVerdict CFileChecks::CheckReply(Stream* pReply, const SFileCheckEntry*& pMismatch) const
{
    uint32_t count;
    if (!ReadValue(pReply, count) || count != m_Entries.size())
        return EFileCheckVerdict::WrongCount;
    for (const SFileCheckEntry& entry : m_Entries)
    {
        // Four little-endian words, as the entries keep them.
        uint32_t digest[4];
        if (pReply->Read(digest, sizeof(digest)) != sizeof(digest) ||
            !std::equal(std::begin(digest), std::end(digest), entry.m_Digest))
        {
            // A short read counts as a mismatch on this entry, not as a wrong count.
            pMismatch = &entry;
            return EFileCheckVerdict::Mismatch;
        }
    }
    return EFileCheckVerdict::Passed;
}
