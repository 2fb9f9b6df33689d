#pragma once
// A read-only POSIX (ustar) tar archive read from any stream: the embedded data
// archive and resources packed as archives. Members are served as byte ranges of
// the archive's stream, so streams opened on one archive must be used from one
// thread at a time.

#include "Engine/FileSystem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Tessel3D
{

class CTARArchive : public CVirtualFileMgr
{
public:
    // One header of the archive, in archive order.
    struct HeaderRecord
    {
        std::string name;      // prefix + '/' + name for ustar headers with a prefix
        uint16_t typeFlag;     // '0' (a NUL flag is recorded as '0') or '5'
        uint64_t dataOffset;   // position of the member's data in the stream
        uint64_t size;         // data size in bytes
        uint64_t modifiedTime; // seconds since 1970-01-01 UTC
    };

    // A node of the directory tree: a file (pointing at its header) or a directory.
    class CEntry
    {
    public:
        CEntry(std::string name, bool directory, int64_t headerIndex)
            : m_bDirectory(directory), m_HeaderIndex(headerIndex), m_Name(std::move(name))
        {
        }
        virtual ~CEntry() = default;

        bool m_bDirectory;
        int64_t m_HeaderIndex; // -1 for directories
        std::string m_Name;
    };

    // Children are keyed by the CRC of their name (HashName when case-insensitive):
    // two names with the same key are the same entry.
    class CDirectoryEntry : public CEntry
    {
    public:
        CDirectoryEntry(std::string name, bool caseSensitive)
            : CEntry(std::move(name), true, -1), m_bCaseSensitive(caseSensitive)
        {
        }

        uint32_t GetKey(std::string_view name) const;
        CEntry* Find(std::string_view name) const;
        CDirectoryEntry* FindDirectory(std::string_view name) const;
        // The child directory of that name, created when missing; null when a file
        // already has the name.
        CDirectoryEntry* GetOrAddDirectory(std::string_view name);
        // False when the name is taken; the earlier entry stays.
        bool AddFile(std::string_view name, int64_t headerIndex);

        std::unordered_map<uint32_t, std::unique_ptr<CEntry>> m_Children;
        bool m_bCaseSensitive;
    };

    explicit CTARArchive(bool caseSensitive = true);

    // Clears the archive, then reads every header from the stream's current
    // position and builds the tree. False when a header checksum fails: the
    // archive is then empty and holds no stream.
    bool Load(Stream* pStream);
    void Clear();

    const std::vector<HeaderRecord>& GetHeaders() const { return m_Headers; }

    // A range stream over the member; archives are read-only, so writable fails.
    TRef<Stream> Open(std::string_view path, bool writable) override;
    TRef<Stream> Create(std::string_view path) override { return nullptr; }
    // The root itself is not found.
    bool Exists(std::string_view path, bool acceptFiles, bool acceptDirectories) override;
    // A missing directory lists as empty.
    bool Enumerate(std::string_view path, const EnumerateCallback& callback) override;

private:
    bool ReadHeaders();
    void AddToTree(size_t headerIndex);
    const CEntry* FindEntry(std::string_view path) const;

    TRef<Stream> m_pStream;
    std::vector<HeaderRecord> m_Headers;
    CDirectoryEntry m_Root; // its case setting passes to every directory below
};

} // namespace Tessel3D
