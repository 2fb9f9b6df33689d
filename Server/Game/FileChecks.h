#pragma once
// Client file checks: files of each client's game installation that must match
// reference copies held by the server. Each entry keeps the MD5 digest of its
// reference file, taken when the entry is added.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tessel3D
{
class CFileSystem;
class Stream;
} // namespace Tessel3D

struct SFileCheckEntry
{
    std::string m_GamePath; // path in the client's game installation
    std::string m_Source;   // the reference file in the virtual file system
    // The MD5 digest as four little-endian words (bytes 0-3, 4-7, 8-11, 12-15).
    uint32_t m_Digest[4];
};

enum class EFileCheckVerdict
{
    Passed,
    WrongCount,
    Mismatch,
};

class CFileChecks
{
public:
    // Hashes the reference file and appends an entry; a blank or unreadable source
    // is logged and skipped (false).
    bool AddFile(std::string_view gamePath, std::string_view source, Tessel3D::CFileSystem& fileSystem);

    // Message 149 to a client: u32 entry count, then each game path in order.
    void WriteRequest(Tessel3D::Stream* pStream) const;
    // Checks a client's message 149: u32 entry count, then the four digest words of
    // each entry in order. A count that cannot be read or differs gives WrongCount;
    // the first entry whose digest differs (or cannot be read) gives Mismatch and
    // is named in pMismatch.
    EFileCheckVerdict CheckReply(Tessel3D::Stream* pReply, const SFileCheckEntry*& pMismatch) const;

    // The entries in the order they were added.
    const std::vector<SFileCheckEntry>& GetEntries() const { return m_Entries; }

private:
    std::vector<SFileCheckEntry> m_Entries;
};
