/*
 * Saves a define table as an XML file with a "Defines" root and one Define element per entry, in
 * table order.
 */
#include "Engine/Defines.h"
#include "Engine/Documentation.h"

namespace Tessel3D
{

bool WriteDefinesXml(const CDefineTable& table, const std::string& path)
{
    CXmlFile file("Defines");
    for (const SDefine& define : table)
    {
        tinyxml2::XMLElement* pDefine = file.GetRoot().InsertNewChildElement("Define");
        pDefine->SetAttribute("Name", define.m_Name.c_str());
        pDefine->SetAttribute("Value", define.GetValue());
    }
    // The result is whatever CXmlFile::Save reports.
    return file.Save(path);
}

} // namespace Tessel3D
