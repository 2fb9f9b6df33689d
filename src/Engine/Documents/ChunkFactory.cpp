/*
 * Maps chunk type ids to factory functions and builds chunks from them. One table for the whole
 * process is created on first use and filled with the built-in chunk types. RegisterChunkType adds
 * or replaces an entry, and CreateChunk looks one up. An id with no entry, or whose function
 * returns null, still yields a chunk: a CDataChunk constructed with that id.
 */
#include "Engine/ChunkFactory.h"
#include "Engine/Texture.h"

#include <array>
#include <mutex>
#include <unordered_map>

namespace Tessel3D
{

namespace
{

// Default-constructs a T and hands back an owning raw pointer, which CreateChunk wraps in a
// unique_ptr.
template <class T> CChunk* Create()
{
    return new T();
}

// Ids below DIRECT_SLOTS index an array; larger ids go through a hash map.
class CChunkTypeTable
{
public:
    static constexpr uint32_t DIRECT_SLOTS = 100;

    CChunkTypeTable()
    {
        Set(CHUNK_DATA, &Create<CDataChunk>);
        Set(CHUNK_IMAGE_DATA, &Create<CImageDataChunk>);
        Set(CHUNK_HISTORY, &Create<CHistoryChunk>);
        Set(CHUNK_TEXTURE, &Create<CTextureChunk>);
        Set(CHUNK_ELEMENT, &Create<CElementChunk>);
    }

    void Set(uint32_t typeId, ChunkCreateFunction create)
    {
        // The mutex serialises registration against lookup, so types can be registered while other
        // threads create chunks.
        std::lock_guard lock(m_Mutex);
        if (typeId < DIRECT_SLOTS)
            m_Direct[typeId] = create;
        else
            m_Large[typeId] = create;
    }

    ChunkCreateFunction Get(uint32_t typeId)
    {
        std::lock_guard lock(m_Mutex);
        if (typeId < DIRECT_SLOTS)
            return m_Direct[typeId];
        auto it = m_Large.find(typeId);
        return it == m_Large.end() ? nullptr : it->second;
    }

private:
    std::mutex m_Mutex;
    // Value-initialised to null, so an unregistered id below DIRECT_SLOTS reads as "no function",
    // just like a missing hash map key.
    std::array<ChunkCreateFunction, DIRECT_SLOTS> m_Direct{};
    std::unordered_map<uint32_t, ChunkCreateFunction> m_Large;
};

CChunkTypeTable& GetTable()
{
    // A function-local static is built on the first call, so the built-in types are always
    // registered before any lookup.
    static CChunkTypeTable table;
    return table;
}

} // namespace

void RegisterChunkType(uint32_t typeId, ChunkCreateFunction create)
{
    GetTable().Set(typeId, create);
}

std::unique_ptr<CChunk> CreateChunk(uint32_t typeId)
{
    if (ChunkCreateFunction create = GetTable().Get(typeId))
    {
        if (CChunk* pChunk = create())
            return std::unique_ptr<CChunk>(pChunk);
    }
    // Unknown ids fall back to a plain data chunk that records the id, so reading never fails for
    // lack of a registered type.
    return std::make_unique<CDataChunk>(typeId);
}

} // namespace Tessel3D
