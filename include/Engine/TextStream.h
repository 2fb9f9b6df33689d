#pragma once
// Text over a byte stream. The reader detects the encoding from the byte-order
// mark, decodes the whole rest of the stream once and then hands out characters
// and lines; the writer puts the UTF-8 byte-order mark at the start of the stream
// and writes UTF-8. Text crosses the API as UTF-8; counts are UTF-16 code units.

#include "Engine/Stream.h"
#include "Engine/TesselReference.h"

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

class CTextWriter
{
public:
    // Takes a reference on the stream. With writeMarker, the first write at stream
    // position 0 is preceded by the byte-order mark.
    explicit CTextWriter(Stream* pStream, bool writeMarker = true);

    // True when every byte was written.
    bool Write(std::string_view text);

private:
    TRef<Stream> m_pStream;
    bool m_bMarkerPending;
};

} // namespace Tessel3D
