#include "Engine/Defines.h"
#include "Engine/Stream.h"
#include "Platform/Files.h"

#include <tinyxml2.h>

namespace Tessel3D
{

bool WriteDefinesXml(const CDefineTable& table, const std::string& path)
{
    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration("xml"));
    tinyxml2::XMLElement* pRoot = document.NewElement("Defines");
    document.InsertEndChild(pRoot);
    for (const SDefine& define : table)
    {
        tinyxml2::XMLElement* pDefine = pRoot->InsertNewChildElement("Define");
        pDefine->SetAttribute("Name", define.m_Name.c_str());
        pDefine->SetAttribute("Value", define.GetValue());
    }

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
