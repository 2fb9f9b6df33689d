#include "Engine/Text.h"
#include "Engine/TextStream.h"

namespace Tessel3D
{

CTextWriter::CTextWriter(Stream* pStream, ETextEncoding encoding, bool writeMarker)
    : m_pStream(pStream), m_Encoding(encoding), m_bMarkerPending(writeMarker)
{
}

bool CTextWriter::Write(std::string_view text)
{
    if (m_bMarkerPending)
    {
        m_bMarkerPending = false;
        if (m_pStream->Tell() == 0)
        {
            static const uint8_t UTF8_MARKER[] = {0xEF, 0xBB, 0xBF};
            static const uint8_t UTF16LE_MARKER[] = {0xFF, 0xFE};
            bool written = m_Encoding == ETextEncoding::Utf8
                               ? m_pStream->Write(UTF8_MARKER, sizeof(UTF8_MARKER)) == sizeof(UTF8_MARKER)
                               : m_pStream->Write(UTF16LE_MARKER, sizeof(UTF16LE_MARKER)) == sizeof(UTF16LE_MARKER);
            if (!written)
                return false;
        }
    }
    if (m_Encoding == ETextEncoding::Utf8)
    {
        std::string utf8 = SanitizeUtf8(text);
        return m_pStream->Write(utf8.data(), utf8.size()) == utf8.size();
    }
    std::u16string units = Utf8ToUtf16(text);
    std::string bytes(units.size() * 2, '\0');
    for (size_t i = 0; i < units.size(); ++i)
    {
        bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
    return m_pStream->Write(bytes.data(), bytes.size()) == bytes.size();
}

bool CTextWriter::WriteFormatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool written = WriteFormattedV(format, args);
    va_end(args);
    return written;
}

bool CTextWriter::WriteFormattedV(const char* format, va_list args)
{
    return Write(TruncateUtf16(FormatStringV(format, args), MAX_FORMATTED_UNITS));
}

} // namespace Tessel3D
