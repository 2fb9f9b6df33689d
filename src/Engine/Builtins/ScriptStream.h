#pragma once
// Native side of the script class "Stream": a stream until the script closes it,
// and the text reader its obsolete "readLine" keeps over it.

#include "Engine/BaseObject.h"
#include "Engine/Stream.h"
#include "Engine/TextStream.h"

#include <memory>

namespace Tessel3D
{

class CScriptStream : public CBaseObject
{
public:
    CScriptStream(ReflectedClass* pClass, Stream* pStream) : CBaseObject(pClass), m_pStream(pStream) {}
    // A stream still open here was never closed by its script.
    ~CScriptStream() override;

    // Null once closed.
    Stream* GetStream() const { return m_pStream.Get(); }
    void Close();
    // Created on first use, over the stream's current position.
    CTextReader& GetLineReader();

private:
    TRef<Stream> m_pStream;
    std::unique_ptr<CTextReader> m_pLineReader;
};

} // namespace Tessel3D
