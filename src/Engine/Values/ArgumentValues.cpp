/*
 * Reads, sizes, writes and clones the boolean, string and byte-buffer values. Strings and byte
 * buffers share one wire form, a varint length followed by the bytes, and GetSize reports exactly
 * that length.
 */
#include "Engine/Arguments.h"
#include "Engine/Text.h"

namespace Tessel3D
{

bool CArgumentBoolean::Read(Stream* pStream)
{
    return ReadBool(pStream, m_bValue);
}

bool CArgumentBoolean::GetSize(uint64_t& size) const
{
    size = 1;
    return true;
}

bool CArgumentBoolean::Write(Stream* pStream) const
{
    return WriteBool(pStream, m_bValue);
}

TRef<CArgument> CArgumentBoolean::Clone() const
{
    return MakeCopy<CArgumentBoolean>(m_bValue);
}

// Text given to the constructor is cleaned to valid UTF-8 on entry.
CArgumentString::CArgumentString(std::string_view text) : CArgument(ARGUMENT_STRING), m_Text(SanitizeUtf8(text)) {}

bool CArgumentString::Read(Stream* pStream)
{
    return ReadString(pStream, m_Text);
}

// The exact encoded size: the varint of the UTF-8 byte count plus the bytes.
bool CArgumentString::GetSize(uint64_t& size) const
{
    size = GetVarUIntSize(static_cast<uint32_t>(m_Text.size())) + m_Text.size();
    return true;
}

bool CArgumentString::Write(Stream* pStream) const
{
    return WriteString(pStream, m_Text);
}

TRef<CArgument> CArgumentString::Clone() const
{
    return MakeCopy<CArgumentString>(m_Text);
}

CArgumentBytes::CArgumentBytes(const void* pData, size_t size)
    : CArgument(ARGUMENT_BYTES), m_Bytes(static_cast<const uint8_t*>(pData), static_cast<const uint8_t*>(pData) + size)
{
}

bool CArgumentBytes::Read(Stream* pStream)
{
    return ReadBytes(pStream, m_Bytes);
}

bool CArgumentBytes::GetSize(uint64_t& size) const
{
    size = GetVarUIntSize(static_cast<uint32_t>(m_Bytes.size())) + m_Bytes.size();
    return true;
}

bool CArgumentBytes::Write(Stream* pStream) const
{
    return WriteBytes(pStream, m_Bytes.data(), m_Bytes.size());
}

TRef<CArgument> CArgumentBytes::Clone() const
{
    // Going through the copying constructor, the clone has its own buffer.
    return MakeCopy<CArgumentBytes>(m_Bytes.data(), m_Bytes.size());
}

} // namespace Tessel3D
