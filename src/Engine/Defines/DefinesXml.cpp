#include "Engine/Defines.h"
#include "Engine/Documentation.h"

#include <tinyxml2.h>

namespace Tessel3D
{

bool WriteDefinesXml(const CDefineTable& table, const std::string& path)
{
    tinyxml2::XMLDocument document;
    BeginXmlDocument(document);
    tinyxml2::XMLElement* pRoot = document.NewElement("Defines");
    document.InsertEndChild(pRoot);
    for (const SDefine& define : table)
    {
        tinyxml2::XMLElement* pDefine = pRoot->InsertNewChildElement("Define");
        pDefine->SetAttribute("Name", define.m_Name.c_str());
        pDefine->SetAttribute("Value", define.GetValue());
    }
    return SaveXmlDocument(document, path);
}

} // namespace Tessel3D
