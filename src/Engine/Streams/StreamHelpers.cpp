/*
 * Serialisation helpers on top of any Stream. Integers use a variable-length form, and byte
 * strings and text carry a length prefix in that form. Readers return false on a short read.
 */
#include "Engine/Stream.h"
#include "Engine/Text.h"

#include <algorithm>

namespace Tessel3D
{

// Writes 7 bits per byte, low bits first, with the top bit set while more bytes follow. For
// example, 300 becomes 0xAC 0x02, and 0 becomes the single byte 0x00.
bool WriteVarUInt(Stream* pStream, uint32_t value)
{
    do
    {
        uint8_t byte = value & 0x7F;
        value >>= 7;
        if (value != 0)
            byte |= 0x80;
        if (pStream->Write(&byte, 1) != 1)
            return false;
    } while (value != 0);
    return true;
}

bool ReadVarUInt(Stream* pStream, uint32_t& value)
{
    uint32_t result = 0;
    // At most five bytes are read, enough for 32 bits. A fifth byte that still has its
    // continuation bit set fails.
    for (int k = 0; k < 5; ++k)
    {
        uint8_t byte;
        if (pStream->Read(&byte, 1) != 1)
            return false;
        result |= static_cast<uint32_t>(byte & 0x7F) << (7 * k); // bits past 32 drop out
        if (!(byte & 0x80))
        {
            value = result;
            return true;
        }
    }
    return false;
}

uint32_t GetVarUIntSize(uint32_t value)
{
    uint32_t size = 1;
    // Counts one byte per started group of 7 bits: 127 gives 1, and 300 gives 2.
    while (value >>= 7)
        ++size;
    return size;
}

bool ReadExactly(Stream* pStream, uint64_t count, std::vector<uint8_t>& bytes)
{
    constexpr uint64_t PIECE = 64 * 1024;
    std::vector<uint8_t> read;
    // Memory grows in 64 KiB pieces only as the data actually arrives. A large declared length
    // backed by a short stream therefore fails early, and bytes is left untouched on failure.
    while (read.size() < count)
    {
        uint64_t piece = std::min(PIECE, count - read.size());
        size_t old = read.size();
        read.resize(old + piece);
        if (pStream->Read(read.data() + old, piece) != piece)
            return false;
    }
    bytes = std::move(read);
    return true;
}

std::string ReadToEnd(Stream* pStream)
{
    constexpr size_t PIECE = 64 * 1024;
    std::string bytes;
    for (;;)
    {
        size_t old = bytes.size();
        bytes.resize(old + PIECE);
        uint64_t read = pStream->Read(bytes.data() + old, PIECE);
        // Shrinks back to what was really read. A read of 0 bytes ends the loop.
        bytes.resize(old + read);
        if (read == 0)
            return bytes;
    }
}

bool WriteBytes(Stream* pStream, const void* pData, size_t size)
{
    // The length prefix only holds 32 bits, so anything larger is refused before anything is
    // written.
    if (size > UINT32_MAX || !WriteVarUInt(pStream, static_cast<uint32_t>(size)))
        return false;
    return size == 0 || pStream->Write(pData, size) == size;
}

bool ReadBytes(Stream* pStream, std::vector<uint8_t>& bytes)
{
    uint32_t length;
    // Reads the length prefix, then exactly that many bytes.
    return ReadVarUInt(pStream, length) && ReadExactly(pStream, length, bytes);
}

bool WriteString(Stream* pStream, std::string_view text)
{
    // Only valid UTF-8 goes on the wire.
    if (IsValidUtf8(text))
        return WriteBytes(pStream, text.data(), text.size());
    std::string sanitized = SanitizeUtf8(text);
    return WriteBytes(pStream, sanitized.data(), sanitized.size());
}

bool ReadString(Stream* pStream, std::string& text, uint64_t* pConsumed)
{
    std::vector<uint8_t> bytes;
    if (!ReadBytes(pStream, bytes))
        return false;
    if (pConsumed)
        *pConsumed = 1 + static_cast<uint64_t>(bytes.size());
    // The text read in is sanitised too, so invalid bytes from the stream never reach the caller.
    text = SanitizeUtf8({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    return true;
}

bool WriteBool(Stream* pStream, bool value)
{
    uint8_t byte = value ? 1 : 0;
    return pStream->Write(&byte, 1) == 1;
}

bool ReadBool(Stream* pStream, bool& value)
{
    uint8_t byte;
    if (pStream->Read(&byte, 1) != 1)
        return false;
    // Any non-zero byte reads as true.
    value = byte != 0;
    return true;
}

} // namespace Tessel3D
