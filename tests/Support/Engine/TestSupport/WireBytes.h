#pragma once
// Expected wire bytes, written field by field in little-endian order as the
// documented message layouts give them, so tests do not borrow the writers they check.

#include <cstdint>
#include <string_view>
#include <vector>

class CWireBytes
{
public:
    template <class T> CWireBytes& Value(T value)
    {
        const auto* pBytes = reinterpret_cast<const uint8_t*>(&value);
        m_Bytes.insert(m_Bytes.end(), pBytes, pBytes + sizeof(T));
        return *this;
    }
    CWireBytes& U8(uint8_t value) { return Value(value); }
    CWireBytes& U16(uint16_t value) { return Value(value); }
    CWireBytes& U32(uint32_t value) { return Value(value); }
    CWireBytes& I32(int32_t value) { return Value(value); }
    CWireBytes& F32(float value) { return Value(value); }
    CWireBytes& Vector(float x, float y, float z) { return F32(x).F32(y).F32(z); }
    // An unrotated 4x4 matrix at the position, row by row.
    CWireBytes& Matrix(float x, float y, float z)
    {
        return Vector(1, 0, 0).F32(0).Vector(0, 1, 0).F32(0).Vector(0, 0, 1).F32(0).Vector(x, y, z).F32(1);
    }
    // A string shorter than 128 bytes: its one-byte length, then its bytes.
    CWireBytes& String(std::string_view text)
    {
        m_Bytes.push_back(static_cast<uint8_t>(text.size()));
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
        return *this;
    }
    CWireBytes& Zeros(size_t count)
    {
        m_Bytes.insert(m_Bytes.end(), count, 0);
        return *this;
    }
    CWireBytes& Append(const std::vector<uint8_t>& bytes)
    {
        m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    operator std::vector<uint8_t>() const { return m_Bytes; }
    std::vector<uint8_t>::const_iterator begin() const { return m_Bytes.begin(); }
    std::vector<uint8_t>::const_iterator end() const { return m_Bytes.end(); }

private:
    std::vector<uint8_t> m_Bytes;
};
