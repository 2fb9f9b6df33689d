// Loads the input as a configuration document and runs the server's loaders over
// it. Without a process context no files are opened, so the game part stops at
// the vehicle colours, and the server's file system is empty, so no resources are
// found; every general key is read. Module entries are dropped: loading a shared
// library is no parser, and a path the fuzzer made up must not run a library's code.

#include "Game/RivoServer.h"

#include "Engine/Assert.h"
#include "Engine/Chunk.h"
#include "Engine/FileSystem.h"

#include <cstddef>
#include <cstdint>

using namespace Tessel3D;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    SetAssertionReportEnabled(false);
    TRef<Stream> pStream = MakeRef<CMemoryStream>(pData, size);
    if (std::unique_ptr<CElementChunk> pRoot = LoadDocument(pStream.Get()))
    {
        while (CElementChunk* pModules = pRoot->FindChild("modules"))
            pModules->Detach();
        CFileSystem fileSystem;
        CRivoServer server(fileSystem);
        server.Configure(*pRoot);
    }
    return 0;
}
