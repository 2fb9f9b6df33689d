#pragma once
// Text over a byte stream. The reader detects the encoding from the byte-order
// mark, decodes the whole rest of the stream once and then hands out characters
// and lines; the writer puts a byte-order mark at the start of the stream and
// encodes text as UTF-8 or UTF-16 little-endian. Text crosses the API as UTF-8;
// counts are UTF-16 code units.

#include "Engine/Stream.h"
#include "Engine/TesselReference.h"

#include <cstdarg>
#include <optional>
#include <string>
#include <string_view>

namespace Tessel3D
{

class CTextReader
{
public:
    // Takes a reference on the stream; nothing is read before the first call.
    explicit CTextReader(Stream* pStream);

    // The whole decoded text; null when the encoding is not supported (UTF-16 or
    // UTF-32 big-endian).
    std::optional<std::string> LoadText();
    // Up to maxUnits code units from the cursor (fewer at the end; empty at the end).
    std::string ReadCharacters(size_t maxUnits);
    // The next character (a surrogate pair joined into its code point); null at the end.
    std::optional<char32_t> ReadCharacter();
    // The next line without its line feed and a carriage return before it, for a
    // caller buffer of maxUnits code units (so at most maxUnits - 1 units; the rest
    // of a longer line comes with the next call). Null at the end of the text.
    std::optional<std::string> ReadLine(size_t maxUnits);

private:
    // Detects the encoding and decodes, once. False when there is no text.
    bool Decode();

    TRef<Stream> m_pStream;
    bool m_bDecoded = false;
    bool m_bValid = false;
    std::u16string m_Text;
    size_t m_Cursor = 0;
};

enum class ETextEncoding
{
    Utf8,
    Utf16LE,
};

class CTextWriter
{
public:
    static constexpr size_t MAX_FORMATTED_UNITS = 4095; // a 4096-unit buffer with its terminator

    // Takes a reference on the stream. With writeMarker, the first write at stream
    // position 0 is preceded by the encoding's byte-order mark.
    CTextWriter(Stream* pStream, ETextEncoding encoding = ETextEncoding::Utf8, bool writeMarker = true);

    // True when every byte was written.
    bool Write(std::string_view text);
    // printf rules; the result is cut to MAX_FORMATTED_UNITS code units.
    bool WriteFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool WriteFormattedV(const char* format, va_list args);

private:
    TRef<Stream> m_pStream;
    ETextEncoding m_Encoding;
    bool m_bMarkerPending;
};

} // namespace Tessel3D
