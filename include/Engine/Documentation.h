#pragma once
// The documentation files for script authors: XML documents written with
// TinyXML-2, each starting with the XML declaration (version 1.0, UTF-8) and
// saved as UTF-8.

#include <tinyxml2.h>

#include <string>

namespace Tessel3D
{

class ReflectedNamespace;

// One documentation file: the XML declaration, then the root element that the
// writer fills.
class CXmlFile
{
public:
    explicit CXmlFile(const char* pRootName);
    CXmlFile(const CXmlFile&) = delete;
    CXmlFile& operator=(const CXmlFile&) = delete;

    tinyxml2::XMLDocument& GetDocument() { return m_Document; }
    tinyxml2::XMLElement& GetRoot() { return *m_pRoot; }
    // Prints the document into a native path, replacing the file. False when the
    // file cannot be written.
    bool Save(const std::string& path) const;

private:
    tinyxml2::XMLDocument m_Document;
    tinyxml2::XMLElement* m_pRoot;
};

// Writes "Documentation.xml" to a native path: the comment explaining the mask
// letters, then the namespace tree from root with its properties, functions and
// classes. A class goes inside the element of its parent class when that was
// written before it, else inside its namespace's element. False when the file
// cannot be written.
bool WriteDocumentationXml(const ReflectedNamespace& root, const std::string& path);

} // namespace Tessel3D
