/*
 * Reads a tar archive from a stream and serves its regular files as read-only streams by path.
 * Load reads every 512-byte header once. It keeps a record of name, type, data offset, size and
 * modification time for regular files and directories. It then builds a tree of directory entries
 * from the regular files alone, keyed by a name hash that is case sensitive or not. Open returns a
 * range view onto the archive stream, which the archive keeps in m_pStream. Clear drops the
 * stream, the records and the tree together so they never disagree.
 */
#include "Engine/Tar.h"

#include "Engine/Assert.h"
#include "Engine/Text.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Tessel3D
{

namespace
{

constexpr size_t BLOCK_SIZE = 512;

// The ustar header fields read here.
struct HeaderField
{
    // The field's byte offset within the 512-byte header block.
    size_t offset;
    size_t width;
};
constexpr HeaderField FIELD_NAME{0, 100};
constexpr HeaderField FIELD_SIZE{124, 12};
constexpr HeaderField FIELD_MTIME{136, 12};
constexpr HeaderField FIELD_CHECKSUM{148, 8};
constexpr HeaderField FIELD_TYPE{156, 1};
constexpr HeaderField FIELD_MAGIC{257, 5};
constexpr HeaderField FIELD_PREFIX{345, 155};

// Octal digits from the field start up to the first other character (NUL or space
// in a well-formed header). At most 12 digits, so the value cannot overflow.
uint64_t ParseOctal(const uint8_t* pHeader, HeaderField field)
{
    uint64_t value = 0;
    // For example, "0000644\0" gives 420. A field that begins with a space or NUL yields 0.
    for (size_t i = field.offset; i < field.offset + field.width && pHeader[i] >= '0' && pHeader[i] <= '7'; ++i)
        value = value * 8 + (pHeader[i] - '0');
    return value;
}

// A text field up to its first NUL, with invalid UTF-8 replaced.
std::string ReadText(const uint8_t* pHeader, HeaderField field)
{
    const char* pText = reinterpret_cast<const char*>(pHeader + field.offset);
    // strnlen stops at the field width, so a name that fills all 100 bytes with no NUL is still
    // read whole.
    return SanitizeUtf8(std::string_view(pText, strnlen(pText, field.width)));
}

// The stored checksum must match the sum of the header bytes, with the checksum
// field counted as spaces, taken as unsigned or (for old writers) signed bytes.
bool IsChecksumValid(uint8_t (&header)[BLOCK_SIZE])
{
    // The stored value is parsed before the field is overwritten. The caller's header block is
    // changed in place.
    uint64_t stored = ParseOctal(header, FIELD_CHECKSUM);
    std::memset(header + FIELD_CHECKSUM.offset, ' ', FIELD_CHECKSUM.width);
    int64_t unsignedSum = 0;
    int64_t signedSum = 0;
    for (uint8_t byte : header)
    {
        unsignedSum += byte;
        signedSum += static_cast<int8_t>(byte);
    }
    return static_cast<int64_t>(stored) == unsignedSum || static_cast<int64_t>(stored) == signedSum;
}

std::string ReadName(const uint8_t* pHeader)
{
    std::string name;
    // The prefix is used only in ustar headers. For example, prefix "a/b" and name "c.txt" give
    // "a/b/c.txt".
    if (std::memcmp(pHeader + FIELD_MAGIC.offset, "ustar", FIELD_MAGIC.width) == 0)
    {
        name = ReadText(pHeader, FIELD_PREFIX);
        if (!name.empty())
            name += '/';
    }
    return name + ReadText(pHeader, FIELD_NAME);
}

} // namespace

uint32_t CTARArchive::CDirectoryEntry::GetKey(std::string_view name) const
{
    // Children are stored and found by this hash of the name, not by the name text.
    return m_bCaseSensitive ? HashNameCaseSensitive(name) : HashName(name);
}

CTARArchive::CEntry* CTARArchive::CDirectoryEntry::Find(std::string_view name) const
{
    auto it = m_Children.find(GetKey(name));
    return it == m_Children.end() ? nullptr : it->second.get();
}

CTARArchive::CDirectoryEntry* CTARArchive::CDirectoryEntry::FindDirectory(std::string_view name) const
{
    CEntry* pEntry = Find(name);
    return pEntry && pEntry->m_bDirectory ? static_cast<CDirectoryEntry*>(pEntry) : nullptr;
}

CTARArchive::CDirectoryEntry* CTARArchive::CDirectoryEntry::GetOrAddDirectory(std::string_view name)
{
    // operator[] creates an empty slot for a new name, which is then filled with a directory.
    auto& pChild = m_Children[GetKey(name)];
    if (!pChild)
        pChild = std::make_unique<CDirectoryEntry>(std::string(name), m_bCaseSensitive);
    // A file of that name came first: nothing may be added under a file.
    TESSEL_ASSERT(pChild->m_bDirectory);
    // In builds where the assert is inactive, a file in the way yields null, and AddToTree drops
    // the whole path.
    return pChild->m_bDirectory ? static_cast<CDirectoryEntry*>(pChild.get()) : nullptr;
}

bool CTARArchive::CDirectoryEntry::AddFile(std::string_view name, int64_t headerIndex)
{
    uint32_t key = GetKey(name);
    auto it = m_Children.find(key);
    if (it != m_Children.end())
    {
        // The condition is always false, so a duplicate always trips the assert. Afterwards the
        // first entry is kept and the new one is ignored.
        TESSEL_ASSERT(0 && it != m_Children.end());
        return false;
    }
    m_Children.emplace(key, std::make_unique<CEntry>(std::string(name), false, headerIndex));
    return true;
}

// The root directory has an empty name and fixes case sensitivity for every directory created
// under it.
CTARArchive::CTARArchive(bool caseSensitive) : m_Root({}, caseSensitive) {}

void CTARArchive::Clear()
{
    m_pStream.Reset();
    m_Headers.clear();
    m_Root.m_Children.clear();
}

bool CTARArchive::Load(Stream* pStream)
{
    Clear();
    if (!pStream)
        return false;
    // Stored before reading headers because ReadHeaders reads through m_pStream.
    m_pStream = TRef<Stream>(pStream);
    if (!ReadHeaders())
    {
        Clear();
        return false;
    }
    // Only regular files enter the tree. Directory headers are recorded but not added, so
    // directories appear only as parents of files.
    for (size_t i = 0; i < m_Headers.size(); ++i)
    {
        if (m_Headers[i].typeFlag == '0')
            AddToTree(i);
    }
    return true;
}

// Reads headers until a zero block or the end of the data. An archive cut short
// ends at the last member whose data is complete; a bad checksum fails the whole.
bool CTARArchive::ReadHeaders()
{
    const uint64_t streamSize = m_pStream->GetSize();
    uint8_t header[BLOCK_SIZE];
    while (m_pStream->Read(header, BLOCK_SIZE) == BLOCK_SIZE)
    {
        // A block of all zeros ends the archive.
        if (std::all_of(std::begin(header), std::end(header), [](uint8_t byte) { return byte == 0; }))
            break;
        if (!IsChecksumValid(header))
            return false;

        uint64_t dataOffset = m_pStream->Tell();
        uint64_t size = ParseOctal(header, FIELD_SIZE);
        // For example, with a 2048-byte stream, a member at offset 1024 declaring 2000 bytes stops
        // the scan, and earlier members are kept.
        if (dataOffset > streamSize || size > streamSize - dataOffset)
            break;

        // A NUL type flag, written by old tar programs, means a regular file.
        uint16_t typeFlag = header[FIELD_TYPE.offset] == 0 ? '0' : header[FIELD_TYPE.offset];
        // Other types, such as links, are not recorded, but their data is still skipped below.
        if (typeFlag == '0' || typeFlag == '5')
            m_Headers.push_back({ReadName(header), typeFlag, dataOffset, size, ParseOctal(header, FIELD_MTIME)});

        // The data is padded to whole blocks: size 700 gives padding 324, skipping 1024 bytes in
        // all, while size 1024 gives 0.
        uint64_t padding = (BLOCK_SIZE - size % BLOCK_SIZE) % BLOCK_SIZE;
        if (!m_pStream->Seek(static_cast<int64_t>(size + padding), SEEK_ORIGIN_CURRENT))
            break;
    }
    return true;
}

void CTARArchive::AddToTree(size_t headerIndex)
{
    std::string_view path = m_Headers[headerIndex].name;
    CDirectoryEntry* pDirectory = &m_Root;
    // Each component before a slash is a directory and the rest is the file name. For example,
    // "a/b/c.txt" creates or reuses "a" and then "b".
    for (size_t slash; (slash = path.find('/')) != std::string_view::npos; path.remove_prefix(slash + 1))
    {
        pDirectory = pDirectory->GetOrAddDirectory(path.substr(0, slash));
        if (!pDirectory)
            return;
    }
    pDirectory->AddFile(path, static_cast<int64_t>(headerIndex));
}

const CTARArchive::CEntry* CTARArchive::FindEntry(std::string_view path) const
{
    // The file system passes rooted paths such as "/a/b", while tree names have no leading slash.
    if (path.starts_with('/'))
        path.remove_prefix(1);
    const CDirectoryEntry* pDirectory = &m_Root;
    for (size_t slash; (slash = path.find('/')) != std::string_view::npos; path.remove_prefix(slash + 1))
    {
        pDirectory = pDirectory->FindDirectory(path.substr(0, slash));
        if (!pDirectory)
            return nullptr;
    }
    return pDirectory->Find(path);
}

TRef<Stream> CTARArchive::Open(std::string_view path, bool writable)
{
    const CEntry* pEntry = FindEntry(path);
    // The archive is read-only, so writable requests and directories give null and the file system
    // tries the next mount.
    if (writable || !pEntry || pEntry->m_bDirectory)
        return nullptr;
    const HeaderRecord& record = m_Headers[pEntry->m_HeaderIndex];
    // The range stream exposes exactly size bytes starting at dataOffset of the shared archive
    // stream.
    return MakeRef<CStreamRangeStream>(m_pStream.Get(), record.dataOffset, record.size);
}

bool CTARArchive::Exists(std::string_view path, bool acceptFiles, bool acceptDirectories)
{
    const CEntry* pEntry = FindEntry(path);
    if (!pEntry)
        return false;
    return pEntry->m_bDirectory ? acceptDirectories : acceptFiles;
}

bool CTARArchive::Enumerate(std::string_view path, const EnumerateCallback& callback)
{
    std::string_view relative = path.starts_with('/') ? path.substr(1) : path;
    // "" and "/" both list the root.
    const CEntry* pEntry = relative.empty() ? &m_Root : FindEntry(path);
    // A missing path or a file lists nothing but returns true, so the file system goes on to the
    // next provider.
    if (!pEntry || !pEntry->m_bDirectory)
        return true;
    for (auto& [key, pChild] : static_cast<const CDirectoryEntry*>(pEntry)->m_Children)
    {
        if (!callback({path, pChild->m_Name, !pChild->m_bDirectory, pChild->m_bDirectory}))
            return false;
    }
    return true;
}

} // namespace Tessel3D
