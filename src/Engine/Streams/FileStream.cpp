/*
 * Thin wrapper over the platform file layer: every stream operation forwards to one Platform call
 * on the file handle m_Fd and returns that call's result unchanged. The handle is closed once,
 * when the stream is destroyed.
 */
#include "Engine/Stream.h"
#include "Platform/Files.h"

namespace Tessel3D
{

CFileStream::~CFileStream()
{
    Platform::CloseFile(m_Fd);
}

uint64_t CFileStream::Read(void* pBuffer, uint64_t count)
{
    return Platform::ReadFile(m_Fd, pBuffer, count);
}

uint64_t CFileStream::Write(const void* pBuffer, uint64_t count)
{
    return Platform::WriteFile(m_Fd, pBuffer, count);
}

bool CFileStream::Seek(int64_t offset, int origin)
{
    return Platform::SeekFile(m_Fd, offset, origin);
}

uint64_t CFileStream::Tell()
{
    return Platform::TellFile(m_Fd);
}

uint64_t CFileStream::GetSize()
{
    return Platform::GetFileSize(m_Fd);
}

bool CFileStream::SetModifiedTime(uint64_t seconds)
{
    return Platform::SetFileModifiedTime(m_Fd, seconds);
}

bool CFileStream::GetModifiedTime(uint64_t& seconds)
{
    return Platform::GetFileModifiedTime(m_Fd, seconds);
}

} // namespace Tessel3D
