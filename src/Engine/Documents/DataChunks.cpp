#include "Engine/Chunk.h"

namespace Tessel3D
{

namespace
{

// Reads the whole payload into a container of bytes.
template <class Buffer> bool ReadWholePayload(Stream* pStream, Buffer& buffer)
{
    buffer.resize(pStream->GetSize());
    return buffer.empty() || pStream->Read(buffer.data(), buffer.size()) == buffer.size();
}

} // namespace

bool CDataChunk::ReadData(Stream* pStream)
{
    return ReadWholePayload(pStream, m_Data);
}

bool CHistoryChunk::ReadData(Stream* pStream)
{
    return ReadWholePayload(pStream, m_History);
}

} // namespace Tessel3D
