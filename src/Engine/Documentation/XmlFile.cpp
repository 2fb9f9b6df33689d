#include "Engine/Documentation.h"
#include "Engine/Stream.h"
#include "Platform/Files.h"

#include <tinyxml2.h>

namespace Tessel3D
{

void BeginXmlDocument(tinyxml2::XMLDocument& document)
{
    document.InsertEndChild(document.NewDeclaration("xml"));
}

bool SaveXmlDocument(const tinyxml2::XMLDocument& document, const std::string& path)
{
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    int fd = Platform::OpenFile(path, Platform::EFileMode::CreateAlways);
    if (fd < 0)
        return false;
    CFileStream file(fd);
    uint64_t size = static_cast<uint64_t>(printer.CStrSize() - 1); // without the terminator
    return file.Write(printer.CStr(), size) == size;
}

} // namespace Tessel3D
