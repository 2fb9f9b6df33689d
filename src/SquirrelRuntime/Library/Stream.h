#pragma once
// The byte streams behind blob and file objects. The object's user pointer is
// its stream, and the class's release hook deletes it. The methods both classes
// share (readn, writen, seek, ...) work on this interface.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Tessel3D::Squirrel
{

class CMemory;

// The type tags of the blob and file classes.
extern const char BLOB_TYPE_TAG;
extern const char FILE_TYPE_TAG;

class CStream
{
public:
    virtual ~CStream() = default;

    virtual size_t Length() const = 0;
    virtual size_t Position() const = 0;
    virtual bool CanRead() const = 0;
    virtual bool CanWrite() const = 0;
    virtual bool CanSeek() const = 0;
    // Reads exactly count bytes; false, with nothing read, when fewer remain.
    virtual bool Read(uint8_t* pBytes, size_t count) = 0;
    // Writes at the position; false when the memory limit refused the growth.
    virtual bool Write(const uint8_t* pBytes, size_t count) = 0;
    // position <= Length(), and only when CanSeek().
    virtual void Seek(size_t position) = 0;
    // Only when CanSeek(); false when the memory limit refused the growth.
    virtual bool Resize(size_t size) = 0;
    virtual void Flush() {}

    bool IsClosed() const { return m_bClosed; }
    void Close()
    {
        Flush();
        m_bClosed = true;
    }

    // The release hook of both classes.
    static void Delete(void* pStream, size_t size);

private:
    bool m_bClosed = false;
};

// A blob's bytes: a buffer that grows as it is written past its end, with its
// capacity taken from the machine's memory account.
class CBlobStream final : public CStream
{
public:
    // A stream of size zero bytes, positioned at 0; null over the memory limit.
    static std::unique_ptr<CBlobStream> New(CMemory& memory, size_t size);

    explicit CBlobStream(CMemory& memory) : m_Memory(memory) {}
    ~CBlobStream() override;

    size_t Length() const override { return m_Bytes.size(); }
    size_t Position() const override { return m_Position; }
    bool CanRead() const override { return true; }
    bool CanWrite() const override { return true; }
    bool CanSeek() const override { return true; }
    bool Read(uint8_t* pBytes, size_t count) override;
    bool Write(const uint8_t* pBytes, size_t count) override;
    void Seek(size_t position) override { m_Position = position; }
    // The position stays within the new size.
    bool Resize(size_t size) override;

    uint8_t* Data() { return m_Bytes.data(); }
    // Reverses the bytes of each whole group of width bytes; trailing bytes stay.
    void SwapGroups(size_t width);

private:
    bool Reserve(size_t capacity);

    CMemory& m_Memory;
    std::vector<uint8_t> m_Bytes;
    size_t m_Position = 0;
    size_t m_Accounted = 0;
};

} // namespace Tessel3D::Squirrel
