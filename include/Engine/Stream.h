#pragma once
// Byte streams: one abstract interface and four kinds (a window onto memory, a
// growable buffer, a byte range of another stream, and an operating-system file),
// plus the free helpers every serialiser shares. A short count from Read or Write
// is the only failure signal; streams never throw or log.

#include "Engine/BaseObject.h"
#include "Engine/TesselReference.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Tessel3D
{

enum ESeekOrigin
{
    SEEK_ORIGIN_START = 0,
    SEEK_ORIGIN_CURRENT = 1,
    SEEK_ORIGIN_END = 2,
};

class Stream : public CBaseObject
{
public:
    using CBaseObject::CBaseObject;

    // Bytes actually read (0 at the end of the data or on failure).
    virtual uint64_t Read(void* pBuffer, uint64_t count) = 0;
    // Bytes actually written (0 on failure).
    virtual uint64_t Write(const void* pBuffer, uint64_t count) = 0;
    // origin is an ESeekOrigin; any other value fails.
    virtual bool Seek(int64_t offset, int origin) = 0;
    virtual uint64_t Tell() = 0;
    virtual uint64_t GetSize();
    // Seconds since 1970-01-01 UTC; unsupported by default.
    virtual bool SetModifiedTime(uint64_t seconds);
    virtual bool GetModifiedTime(uint64_t& seconds);
};

// A window onto memory the caller keeps alive; read-only unless made writable.
class CMemoryStream : public Stream
{
public:
    enum : uint8_t
    {
        ACCESS_READ = 1,
        ACCESS_WRITE = 2,
    };

    CMemoryStream(const void* pData, uint64_t size);
    CMemoryStream(void* pData, uint64_t size, uint8_t access);

    uint64_t Read(void* pBuffer, uint64_t count) override;
    uint64_t Write(const void* pBuffer, uint64_t count) override;
    bool Seek(int64_t offset, int origin) override;
    uint64_t Tell() override { return m_Position; }
    uint64_t GetSize() override { return m_Size; }

private:
    uint8_t* m_pData;
    uint64_t m_Size;
    uint64_t m_Position = 0;
    uint8_t m_Access;
};

// A growable buffer whose valid bytes are always the first GetSize() bytes of one
// contiguous block; ordinary packets fit the inline buffer and never touch the heap.
// Seeking past the end grows the buffer and zero-fills the gap.
class CUnlimitedStream : public Stream
{
public:
    static constexpr uint64_t INLINE_CAPACITY = 4096;
    // Growth beyond this fails (the write returns 0, the seek returns false).
    static constexpr uint64_t MAX_CAPACITY = uint64_t(1) << 32;

    CUnlimitedStream();
    ~CUnlimitedStream() override;

    uint64_t Read(void* pBuffer, uint64_t count) override;
    uint64_t Write(const void* pBuffer, uint64_t count) override;
    bool Seek(int64_t offset, int origin) override;
    uint64_t Tell() override { return m_Position; }
    uint64_t GetSize() override { return m_Size; }

    const uint8_t* GetBuffer() const { return m_pBuffer; }
    uint64_t GetCapacity() const { return m_Capacity; }

private:
    bool Grow(uint64_t needed);

    uint8_t* m_pBuffer;
    uint64_t m_Capacity = INLINE_CAPACITY;
    uint64_t m_Size = 0;
    uint64_t m_Position = 0;
    uint8_t m_Inline[INLINE_CAPACITY];
};

// A byte range of another stream (tar members). The inner stream is re-seeked
// before every access, so ranges over one stream may be used alternately.
class CStreamRangeStream : public Stream
{
public:
    CStreamRangeStream(Stream* pInner, uint64_t start, uint64_t length);

    uint64_t Read(void* pBuffer, uint64_t count) override;
    uint64_t Write(const void* pBuffer, uint64_t count) override;
    bool Seek(int64_t offset, int origin) override;
    uint64_t Tell() override { return m_Position; }
    uint64_t GetSize() override { return m_Length; }

private:
    TRef<Stream> m_pInner;
    uint64_t m_Start;
    uint64_t m_Length;
    uint64_t m_Position = 0;
};

// An operating-system file; owns the descriptor and closes it on destruction.
class CFileStream : public Stream
{
public:
    explicit CFileStream(int fd) : m_Fd(fd) {}
    ~CFileStream() override;

    uint64_t Read(void* pBuffer, uint64_t count) override;
    uint64_t Write(const void* pBuffer, uint64_t count) override;
    bool Seek(int64_t offset, int origin) override;
    uint64_t Tell() override;
    uint64_t GetSize() override;
    bool SetModifiedTime(uint64_t seconds) override;
    bool GetModifiedTime(uint64_t& seconds) override;

private:
    int m_Fd;
};

// Variable-length unsigned integer: 7-bit groups, least significant first, bit 7
// set on every byte but the last; at most five bytes.
bool WriteVarUInt(Stream* pStream, uint32_t value);
bool ReadVarUInt(Stream* pStream, uint32_t& value);
// Bytes WriteVarUInt emits for the value.
uint32_t GetVarUIntSize(uint32_t value);

// Length-prefixed string: varint UTF-8 byte count, then the bytes. The empty string
// is the single byte 0x00.
bool WriteString(Stream* pStream, std::string_view text);
// Reads a string (invalid UTF-8 is replaced, never passed on). When pConsumed is
// given it is set to 1 plus the byte count. False on a short read.
bool ReadString(Stream* pStream, std::string& text, uint64_t* pConsumed = nullptr);

// Exactly count bytes from the stream's position, read in 64 KiB pieces so that a
// count the stream cannot back never allocates the whole amount up front. False,
// with bytes untouched, on a short read.
bool ReadExactly(Stream* pStream, uint64_t count, std::vector<uint8_t>& bytes);
// Everything from the stream's position to its end (up to a failing read).
std::string ReadToEnd(Stream* pStream);

// Length-prefixed byte buffer: varint byte count, then the bytes as they are.
bool WriteBytes(Stream* pStream, const void* pData, size_t size);
bool ReadBytes(Stream* pStream, std::vector<uint8_t>& bytes);

// Fixed-width values, written and read raw in little-endian order with one call.
template <class T> bool WriteValue(Stream* pStream, const T& value)
{
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
    return pStream->Write(&value, sizeof(T)) == sizeof(T);
}
template <class T> bool ReadValue(Stream* pStream, T& value)
{
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
    T read;
    if (pStream->Read(&read, sizeof(T)) != sizeof(T))
        return false;
    value = read;
    return true;
}
// Booleans are one byte 0 or 1; any non-zero byte reads as true.
bool WriteBool(Stream* pStream, bool value);
bool ReadBool(Stream* pStream, bool& value);

// CRC-32 (reflected polynomial 0xEDB88320, initial 0xFFFFFFFF, final complement).
uint32_t CRC32(const void* pData, size_t size);
// CRC-32 of everything from the current position to the end.
uint32_t ComputeStreamCRC32(Stream* pStream);
// Name key of the engine's name-indexed tables: CRC-32 of the UTF-8 bytes with
// ASCII letters lowercased, stopping at a NUL byte.
uint32_t HashName(std::string_view name);
// The case-sensitive form (engine identifiers, case-sensitive archives).
uint32_t HashNameCaseSensitive(std::string_view name);

// MD5 (RFC 1321) over memory and incrementally.
struct MD5Digest
{
    uint8_t bytes[16];
};
MD5Digest ComputeMD5(const void* pData, size_t size);
class CMD5
{
public:
    CMD5();
    ~CMD5();
    CMD5(const CMD5&) = delete;
    CMD5& operator=(const CMD5&) = delete;
    void Update(const void* pData, size_t size);
    MD5Digest Finish();

private:
    void* m_pContext;
};

// SHA-256 over memory.
struct SHA256Digest
{
    uint8_t bytes[32];
};
SHA256Digest ComputeSHA256(const void* pData, size_t size);

} // namespace Tessel3D
