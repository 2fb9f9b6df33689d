#include "Engine/Text.h"
#include "Engine/TextStream.h"

#include <algorithm>

namespace Tessel3D
{

namespace
{

enum class EDetected
{
    Utf8,
    Utf16LE,
    Unsupported,
};

// Encoding and the number of marker bytes to skip, from the first (up to) four bytes.
EDetected DetectEncoding(const uint8_t* bytes, uint64_t count, uint64_t& markerSize)
{
    auto startsWith = [&](std::initializer_list<uint8_t> marker)
    { return count >= marker.size() && std::equal(marker.begin(), marker.end(), bytes); };
    markerSize = 0;
    if (startsWith({0xEF, 0xBB, 0xBF}))
    {
        markerSize = 3;
        return EDetected::Utf8;
    }
    if (startsWith({0xFF, 0xFE})) // also FF FE 00 00
    {
        markerSize = 2;
        return EDetected::Utf16LE;
    }
    if (startsWith({0xFE, 0xFF}) || startsWith({0x00, 0x00, 0xFE, 0xFF}))
        return EDetected::Unsupported;
    return EDetected::Utf8;
}

std::u16string FromUtf16LE(std::string_view bytes)
{
    std::u16string text(bytes.size() / 2, u'\0'); // an odd trailing byte is dropped
    for (size_t i = 0; i < text.size(); ++i)
        text[i] =
            static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    return text;
}

} // namespace

CTextReader::CTextReader(Stream* pStream) : m_pStream(pStream) {}

bool CTextReader::Decode()
{
    if (m_bDecoded)
        return m_bValid;
    m_bDecoded = true;
    uint64_t start = m_pStream->Tell();
    uint8_t head[4];
    uint64_t headSize = m_pStream->Read(head, sizeof(head));
    uint64_t markerSize;
    EDetected encoding = DetectEncoding(head, headSize, markerSize);
    if (encoding == EDetected::Unsupported ||
        !m_pStream->Seek(static_cast<int64_t>(start + markerSize), SEEK_ORIGIN_START))
        return false;
    std::string bytes = ReadToEnd(m_pStream.Get());
    m_Text = encoding == EDetected::Utf16LE ? FromUtf16LE(bytes) : Utf8ToUtf16(bytes);
    m_bValid = true;
    return true;
}

std::optional<std::string> CTextReader::LoadText()
{
    if (!Decode())
        return std::nullopt;
    return Utf16ToUtf8(m_Text);
}

std::optional<char32_t> CTextReader::ReadCharacter()
{
    if (!Decode() || m_Cursor >= m_Text.size())
        return std::nullopt;
    char16_t unit = m_Text[m_Cursor++];
    if (IsHighSurrogate(unit) && m_Cursor < m_Text.size() && IsLowSurrogate(m_Text[m_Cursor]))
        return CombineSurrogates(unit, m_Text[m_Cursor++]);
    return unit;
}

std::optional<std::string> CTextReader::ReadLine(size_t maxUnits)
{
    if (!Decode() || m_Cursor >= m_Text.size())
        return std::nullopt;
    // Room for the terminator of the caller's buffer; at least one unit, so that
    // every call makes progress.
    size_t capacity = std::max<size_t>(maxUnits, 2) - 1;
    size_t window = std::min(capacity, m_Text.size() - m_Cursor);
    std::u16string_view rest(m_Text.data() + m_Cursor, window);
    size_t lineFeed = rest.find(u'\n');
    std::u16string_view line;
    if (lineFeed != std::u16string_view::npos)
    {
        line = rest.substr(0, lineFeed);
        if (!line.empty() && line.back() == u'\r')
            line.remove_suffix(1);
        m_Cursor += lineFeed + 1;
    }
    else
    {
        // A full buffer does not split a surrogate pair: its high half waits for the next call.
        if (window == capacity && window > 1 && IsHighSurrogate(rest.back()))
            rest.remove_suffix(1);
        line = rest;
        m_Cursor += rest.size();
    }
    return Utf16ToUtf8(line);
}

} // namespace Tessel3D
