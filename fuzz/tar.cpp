// Loads the input as a tar archive, then walks the tree it built: every directory
// is enumerated and every file opened and read to its end.

#include "Engine/Tar.h"
#include "Engine/Assert.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace Tessel3D;

namespace
{

// Recurses through the archive's tree; each entry's path is the directory, a slash and the name,
// so from the root "" an entry "a" becomes "/a" and its child "b" becomes "/a/b".
void Walk(CTARArchive& archive, const std::string& directory, int depth)
{
    // Stops below 64 levels so a deeply nested tree cannot exhaust the stack.
    if (depth > 64)
        return;
    archive.Enumerate(directory,
                      [&](const FileEntryInfo& entry)
                      {
                          std::string path = directory + "/" + std::string(entry.name);
                          if (entry.isDirectory)
                          {
                              Walk(archive, path, depth + 1);
                              return true;
                          }
                          if (TRef<Stream> pStream = archive.Open(path, false))
                          {
                              uint8_t buffer[4096];
                              // Reads until Read returns zero or less, covering every block of the
                              // file.
                              while (pStream->Read(buffer, sizeof(buffer)) > 0)
                              {
                              }
                          }
                          archive.Exists(path, true, false);
                          return true;
                      });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    // Failed checks stay silent instead of reporting on every malformed input.
    SetAssertionReportEnabled(false);
    // The input length's parity picks the flag, so both settings are reached.
    CTARArchive archive(size % 2 == 0);
    TRef<Stream> pStream = MakeRef<CMemoryStream>(pData, size);
    if (archive.Load(pStream.Get()))
        Walk(archive, "", 0);
    return 0;
}
