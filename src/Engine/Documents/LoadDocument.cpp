#include "Engine/Chunk.h"
#include "Engine/TextStream.h"

#include <tinyxml2.h>

namespace Tessel3D
{

namespace
{

// One XML element as an element chunk: the tag as name, the leading text node as
// text, the attributes as strings and the element children in order. The parser
// limits the nesting depth, so the recursion is bounded.
std::unique_ptr<CElementChunk> ConvertElement(const tinyxml2::XMLElement& element)
{
    auto pChunk = std::make_unique<CElementChunk>();
    pChunk->SetName(element.Name());

    const tinyxml2::XMLNode* pFirst = element.FirstChild();
    if (pFirst && pFirst->ToText())
        pChunk->SetText(pFirst->Value());

    for (const tinyxml2::XMLAttribute* pAttribute = element.FirstAttribute(); pAttribute;
         pAttribute = pAttribute->Next())
        pChunk->GetAttributes()->Set(pAttribute->Name(), MakeRef<CArgumentString>(pAttribute->Value()));

    for (const tinyxml2::XMLElement* pChild = element.FirstChildElement(); pChild;
         pChild = pChild->NextSiblingElement())
        pChunk->AddChild(ConvertElement(*pChild));
    return pChunk;
}

// The container's first top-level chunk when it is an element, else null.
std::unique_ptr<CElementChunk> TakeDocument(CRootChunk& root)
{
    CChunk* pFirst = root.GetChild(0);
    if (!pFirst || pFirst->GetTypeId() != CHUNK_ELEMENT)
        return nullptr;
    return std::unique_ptr<CElementChunk>(static_cast<CElementChunk*>(pFirst->Detach().release()));
}

std::unique_ptr<CElementChunk> LoadXmlDocument(Stream* pStream)
{
    if (!pStream->Seek(0, SEEK_ORIGIN_START))
        return nullptr;
    std::optional<std::string> text = CTextReader(pStream).LoadText();
    if (!text)
        return nullptr;

    // Text is trimmed and inner runs of white space become one space, so
    // "<rcon>\n  true\n</rcon>" reads as "true" as an operator means it.
    tinyxml2::XMLDocument document(true, tinyxml2::COLLAPSE_WHITESPACE);
    if (document.Parse(text->data(), text->size()) != tinyxml2::XML_SUCCESS)
        return nullptr;
    const tinyxml2::XMLElement* pRoot = document.FirstChildElement();
    return pRoot ? ConvertElement(*pRoot) : nullptr;
}

} // namespace

std::unique_ptr<CElementChunk> LoadDocument(Stream* pStream)
{
    // A binary container that fails part-way is retried as XML, which normally
    // yields nothing for binary data.
    CRootChunk root;
    if (root.ReadContainer(pStream))
        return TakeDocument(root);
    return LoadXmlDocument(pStream);
}

} // namespace Tessel3D
