/*
 * Holds a tinyxml2 document made of a declaration and one named root element, and prints it out to
 * a file.
 */
#include "Engine/Documentation.h"
#include "Engine/Stream.h"
#include "Platform/Files.h"

namespace Tessel3D
{

CXmlFile::CXmlFile(const char* pRootName)
{
    m_Document.InsertEndChild(m_Document.NewDeclaration());
    // The root stays owned by the document; m_pRoot only points into it.
    m_pRoot = m_Document.NewElement(pRootName);
    m_Document.InsertEndChild(m_pRoot);
}

bool CXmlFile::Save(const std::string& path) const
{
    tinyxml2::XMLPrinter printer;
    m_Document.Print(&printer);
    // The file is created or replaced; a negative descriptor means it could not be opened, and
    // nothing is written.
    int fd = Platform::OpenFile(path, Platform::EFileMode::CreateAlways);
    if (fd < 0)
        return false;
    CFileStream file(fd);
    uint64_t size = static_cast<uint64_t>(printer.CStrSize() - 1); // without the terminator
    // Succeeds only if every printed byte was written.
    return file.Write(printer.CStr(), size) == size;
}

} // namespace Tessel3D
