#include "Engine/Stream.h"
#include "Engine/Text.h"

#include <algorithm>

namespace Tessel3D
{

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
    while (value >>= 7)
        ++size;
    return size;
}

bool WriteString(Stream* pStream, std::string_view text)
{
    if (text.empty())
        return WriteVarUInt(pStream, 0);
    // Only valid UTF-8 goes on the wire.
    std::string sanitized;
    if (!IsValidUtf8(text))
    {
        sanitized = SanitizeUtf8(text);
        text = sanitized;
    }
    if (text.size() > UINT32_MAX || !WriteVarUInt(pStream, static_cast<uint32_t>(text.size())))
        return false;
    return pStream->Write(text.data(), text.size()) == text.size();
}

bool ReadString(Stream* pStream, std::string& text, uint64_t* pConsumed)
{
    uint32_t length;
    if (!ReadVarUInt(pStream, length))
        return false;
    // Read in pieces so that a declared length the stream cannot back does not
    // allocate the whole amount up front.
    constexpr size_t PIECE = 64 * 1024;
    std::string bytes;
    while (bytes.size() < length)
    {
        size_t piece = std::min<size_t>(PIECE, length - bytes.size());
        size_t old = bytes.size();
        bytes.resize(old + piece);
        if (pStream->Read(bytes.data() + old, piece) != piece)
            return false;
    }
    text = SanitizeUtf8(bytes);
    if (pConsumed)
        *pConsumed = 1 + static_cast<uint64_t>(length);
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
    value = byte != 0;
    return true;
}

} // namespace Tessel3D
