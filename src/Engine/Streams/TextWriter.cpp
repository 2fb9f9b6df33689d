#include "Engine/Text.h"
#include "Engine/TextStream.h"

namespace Tessel3D
{

// The UTF-8 marker is pending only when requested, and the first Write emits it.
CTextWriter::CTextWriter(Stream* pStream, bool writeMarker) : m_pStream(pStream), m_bMarkerPending(writeMarker) {}

bool CTextWriter::Write(std::string_view text)
{
    if (m_bMarkerPending)
    {
        // The flag is cleared before the attempt, so the marker is tried once and a failure is not
        // retried.
        m_bMarkerPending = false;
        static const uint8_t UTF8_MARKER[] = {0xEF, 0xBB, 0xBF};
        // The marker goes out only at position 0, so text appended to a non-empty stream gets no
        // marker in the middle.
        if (m_pStream->Tell() == 0 && m_pStream->Write(UTF8_MARKER, sizeof(UTF8_MARKER)) != sizeof(UTF8_MARKER))
            return false;
    }
    // Invalid UTF-8 is sanitised before writing; the return reports whether every byte was
    // written.
    std::string utf8 = SanitizeUtf8(text);
    return m_pStream->Write(utf8.data(), utf8.size()) == utf8.size();
}

} // namespace Tessel3D
