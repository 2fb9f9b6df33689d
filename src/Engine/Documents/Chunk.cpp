#include "Engine/Chunk.h"
#include "Engine/Assert.h"
#include "Engine/ChunkFactory.h"

#include <algorithm>

namespace Tessel3D
{

namespace
{

// Nesting deeper than this is refused, so hostile input cannot exhaust the stack.
constexpr unsigned MAX_CHUNK_DEPTH = 256;

// Version 6 prefixes the name with its header size and the payload with its block
// size; both may cover extra bytes that are skipped.
constexpr uint32_t VERSION_WITH_BLOCK_SIZES = 6;

bool Skip(Stream* pStream, uint64_t count)
{
    return count == 0 || pStream->Seek(static_cast<int64_t>(count), SEEK_ORIGIN_CURRENT);
}

} // namespace

CChunk::~CChunk()
{
    RemoveFromParent();
    DeleteChildren();
}

void CChunk::DeleteChildren()
{
    std::vector<CChunk*> children;
    children.swap(m_Children);
    for (CChunk* pChild : children)
    {
        pChild->m_pParent = nullptr;
        pChild->m_Index = 0;
        delete pChild;
    }
}

CChunk* CChunk::AddChild(std::unique_ptr<CChunk> pChild)
{
    pChild->m_pParent = this;
    pChild->m_Index = m_Children.size();
    m_Children.push_back(pChild.get());
    return pChild.release();
}

std::unique_ptr<CChunk> CChunk::Detach()
{
    RemoveFromParent();
    return std::unique_ptr<CChunk>(this);
}

void CChunk::RemoveFromParent()
{
    if (!m_pParent)
        return;
    std::vector<CChunk*>& siblings = m_pParent->m_Children;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it != siblings.end())
    {
        // Later siblings move up; their indexes follow so they stay positions.
        for (auto later = siblings.erase(it); later != siblings.end(); ++later)
            --(*later)->m_Index;
    }
    m_pParent = nullptr;
    m_Index = 0;
}

bool CChunk::Read(Stream* pStream)
{
    return ReadBody(pStream, 0);
}

bool CChunk::ReadBody(Stream* pStream, unsigned depth)
{
    if (depth > MAX_CHUNK_DEPTH)
        return false;

    if (m_Version == VERSION_WITH_BLOCK_SIZES)
    {
        uint16_t headerSize;
        uint64_t nameSize;
        if (!ReadValue(pStream, headerSize) || !ReadString(pStream, m_Name, &nameSize) || headerSize < nameSize ||
            !Skip(pStream, headerSize - nameSize))
            return false;

        uint32_t blockSize, payloadLength;
        if (!ReadValue(pStream, blockSize) || !ReadValue(pStream, payloadLength) ||
            blockSize < uint64_t(payloadLength) + sizeof(payloadLength) || !ReadPayload(pStream, payloadLength) ||
            !Skip(pStream, blockSize - sizeof(payloadLength) - payloadLength))
            return false;

        uint16_t childCount;
        return ReadValue(pStream, childCount) && ReadChildren(pStream, childCount, depth);
    }

    uint32_t payloadLength, childCount;
    return ReadString(pStream, m_Name) && ReadValue(pStream, payloadLength) && ReadPayload(pStream, payloadLength) &&
           ReadValue(pStream, childCount) && ReadChildren(pStream, childCount, depth);
}

bool CChunk::ReadPayload(Stream* pStream, uint64_t length)
{
    // A payload that runs past the end of the stream is a truncated document; this
    // also keeps kinds that buffer their payload from allocating what is not there.
    const uint64_t start = pStream->Tell();
    const uint64_t size = pStream->GetSize();
    if (start > size || length > size - start)
        return false;

    auto pPayload = MakeRef<CStreamRangeStream>(pStream, start, length);
    return ReadData(pPayload.Get()) && pStream->Seek(static_cast<int64_t>(start + length), SEEK_ORIGIN_START);
}

bool CChunk::ReadChildren(Stream* pStream, uint32_t count, unsigned depth)
{
    TESSEL_ASSERT(m_Children.size() == 0);
    DeleteChildren();

    // Children are appended one by one as they are read: the stored count is not
    // trusted for an allocation.
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t typeId;
        if (!ReadValue(pStream, typeId))
            return false;

        std::unique_ptr<CChunk> pChild = CreateChunk(typeId);
        pChild->m_Version = m_Version;
        CChunk* pAdded = AddChild(std::move(pChild));
        if (!pAdded->ReadBody(pStream, depth + 1))
        {
            delete pAdded;
            return false;
        }
        pAdded->OnLoaded();
    }
    return true;
}

} // namespace Tessel3D
