// Loads the input as a configuration document and runs the server's loaders over
// it. Without a process context no files are opened, so the game part stops at
// the vehicle colours; every general key is read.

#include "Game/RivoServer.h"

#include "Engine/Assert.h"
#include "Engine/Chunk.h"

#include <cstddef>
#include <cstdint>

using namespace Tessel3D;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    SetAssertionReportEnabled(false);
    TRef<Stream> pStream = MakeRef<CMemoryStream>(pData, size);
    if (std::unique_ptr<CElementChunk> pRoot = LoadDocument(pStream.Get()))
    {
        CRivoServer server;
        server.LoadConfiguration(*pRoot);
    }
    return 0;
}
