// Documents as every configuration reader loads them: bytes -> LoadDocument (the
// binary container first, then XML text in any accepted encoding), then the queries.
#include "Engine/Chunk.h"

#include <cstddef>
#include <cstdint>

using namespace Tessel3D;

namespace
{

void Walk(const CElementChunk& element)
{
    element.GetAttribute("src");
    element.GetChildText("name", "default");
    element.GetChildInteger("port", 0);
    element.GetChildFloat("rate", 0.0f);
    element.GetChildBoolean("enabled", false);
    for (const auto& [name, pValue] : element.GetAttributes()->GetEntries())
        element.GetAttribute(name);
    for (const CElementChunk* pChild = element.FindChild("module"); pChild;
         pChild = element.FindChild("module", pChild->GetIndex() + 1))
        pChild->GetAttribute("src");
    for (size_t i = 0; i < element.GetChildCount(); ++i)
    {
        if (const auto* pChild = dynamic_cast<const CElementChunk*>(element.GetChild(i)))
            Walk(*pChild);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    CMemoryStream stream(static_cast<const void*>(pData), size);
    if (auto pDocument = LoadDocument(&stream))
        Walk(*pDocument);
    return 0;
}
