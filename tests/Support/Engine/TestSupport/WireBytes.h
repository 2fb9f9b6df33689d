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

private:
    std::vector<uint8_t> m_Bytes;
};
