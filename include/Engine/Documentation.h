#pragma once
// The documentation files for script authors: XML documents written with
// TinyXML-2, each starting with a bare XML declaration and saved as UTF-8.

#include <string>

namespace tinyxml2
{
class XMLDocument;
}

namespace Tessel3D
{

class ReflectedNamespace;

// A new document holding only the XML declaration.
void BeginXmlDocument(tinyxml2::XMLDocument& document);
// Prints the document into a native path, replacing the file. False when the
// file cannot be written.
bool SaveXmlDocument(const tinyxml2::XMLDocument& document, const std::string& path);

// Writes "Documentation.xml" to a native path: the comment explaining the mask
// letters, then the namespace tree from root with its properties, functions and
// classes. A class goes inside the element of its parent class when that was
// written before it, else inside its namespace's element. False when the file
// cannot be written.
bool WriteDocumentationXml(const ReflectedNamespace& root, const std::string& path);

} // namespace Tessel3D
