/*
 * Owns a script stream's handle and its lazily built line reader; Close drops the reader before
 * the stream it was built over.
 */
#include "Builtins/ScriptStream.h"
#include "Engine/Log.h"

namespace Tessel3D
{

CScriptStream::~CScriptStream()
{
    if (m_pStream)
        LogError("Script stream closed via garbage collection!");
}

void CScriptStream::Close()
{
    m_pLineReader.reset();
    m_pStream.Reset();
}

CTextReader& CScriptStream::GetLineReader()
{
    if (!m_pLineReader)
        m_pLineReader = std::make_unique<CTextReader>(m_pStream.Get());
    return *m_pLineReader;
}

} // namespace Tessel3D
