/*
 * Exposes a loaded chunk tree to scripts as two reflected classes, XmlElement and XmlDocument.
 * Load reads a stream through LoadDocument and wraps the root chunk in a reference-counted
 * CXmlTree. BuildElement then mirrors each element chunk with a CXmlElement that holds the tree, a
 * raw pointer into it, a weak link to its parent and strong links to its children. The property
 * and function callbacks read names, text and attributes straight from the chunk under each
 * element. RegisterXmlClasses has to run before any Load, because Load asks the host for the
 * element class that registration stores there.
 */
#include "Engine/XmlClasses.h"
#include "Builtins/Builtins.h"
#include "Engine/Chunk.h"
#include "Engine/Text.h"

#include <memory>
#include <vector>

namespace Tessel3D
{

namespace
{

// The chunk tree of one document, kept alive by every element object over it (so
// elements stay valid after their document object is gone, without a cycle).
class CXmlTree : public CRefCounted
{
public:
    // Takes ownership of the root chunk, and every chunk pointer an element holds points into this
    // tree; the TRef in each element keeps the tree alive for as long as any element over it
    // exists.
    explicit CXmlTree(std::unique_ptr<CElementChunk> pRoot) : m_pRoot(std::move(pRoot)) {}

    // Public so that ConstructElement and Load can pass a raw pointer to the root chunk to the
    // element they build.
    std::unique_ptr<CElementChunk> m_pRoot;
};

// An element: children are held strongly, the parent weakly.
class CXmlElement : public CBaseObject
{
public:
    // pParent is null for a root element; pClass is the reflected class scripts see for this
    // object.
    CXmlElement(ReflectedClass* pClass, TRef<CXmlTree> pTree, CElementChunk* pChunk, CXmlElement* pParent)
        : CBaseObject(pClass), m_pTree(std::move(pTree)), m_pChunk(pChunk), m_pParent(pParent)
    {
    }

    TRef<CXmlTree> m_pTree;
    // Not owned; it stays valid only because m_pTree keeps the whole chunk tree alive.
    CElementChunk* m_pChunk;
    TWeakRef<CXmlElement> m_pParent;
    // Holds entries only for element chunks, since BuildElement skips other child chunks, so an
    // index here need not match the chunk's own child index.
    std::vector<TRef<CXmlElement>> m_Children;
};

class CXmlDocument : public CBaseObject
{
public:
    using CBaseObject::CBaseObject;

    // Null until a Load succeeds; a failed Load leaves whatever root was there before.
    TRef<CXmlElement> m_pRoot;
};

// An element object over the chunk and, recursively, over its element children.
TRef<CXmlElement> BuildElement(ReflectedClass* pClass, const TRef<CXmlTree>& pTree, CElementChunk* pChunk,
                               CXmlElement* pParent)
{
    // The element is created before its children so that its raw pointer can be handed down to
    // them as their parent; recursion goes as deep as the chunk tree.
    auto pElement = MakeRef<CXmlElement>(pClass, pTree, pChunk, pParent);
    for (size_t i = 0; i < pChunk->GetChildCount(); ++i)
    {
        if (auto* pChild = dynamic_cast<CElementChunk*>(pChunk->GetChild(i)))
            pElement->m_Children.push_back(BuildElement(pClass, pTree, pChild, pElement.Get()));
    }
    return pElement;
}

// A script-built element gets a fresh tree of its own with one empty root chunk, no parent and no
// children.
bool ConstructElement(CNativeState& state, int, void* pUserData)
{
    auto pTree = MakeRef<CXmlTree>(std::make_unique<CElementChunk>());
    // ClassOf turns the user data registered with the constructor (the XmlElement class) back into
    // the class the object is given.
    ReturnNewObject(state, MakeRef<CXmlElement>(ClassOf(pUserData), pTree, pTree->m_pRoot.get(), nullptr));
    return true;
}

bool GetChildrenCount(CNativeState& state, int, void* pUserData)
{
    CXmlElement* pThis;
    if (!GetBuiltinThis(state, pUserData, pThis))
        return false;
    state.m_RVal.AppendLongInteger(static_cast<int64_t>(pThis->m_Children.size()));
    return true;
}

bool GetChildren(CNativeState& state, int, void* pUserData)
{
    CXmlElement* pThis;
    if (!GetBuiltinThis(state, pUserData, pThis))
        return false;
    // A new array is made on each call, but it holds the same child objects, so scripts see the
    // same element objects every time.
    auto pChildren = MakeRef<CArgumentArray>();
    for (const TRef<CXmlElement>& pChild : pThis->m_Children)
        pChildren->AppendObject(pChild.Get());
    state.m_RVal.Append(std::move(pChildren));
    return true;
}

bool GetParent(CNativeState& state, int, void* pUserData)
{
    CXmlElement* pThis;
    if (!GetBuiltinThis(state, pUserData, pThis))
        return false;
    // Null for a root element, whose parent was passed in as nullptr.
    state.m_RVal.AppendObject(pThis->m_pParent.Get());
    return true;
}

bool GetName(CNativeState& state, int, void* pUserData)
{
    CXmlElement* pThis;
    if (!GetBuiltinThis(state, pUserData, pThis))
        return false;
    state.m_RVal.AppendString(pThis->m_pChunk->GetName());
    return true;
}

bool GetText(CNativeState& state, int, void* pUserData)
{
    CXmlElement* pThis;
    if (!GetBuiltinThis(state, pUserData, pThis))
        return false;
    state.m_RVal.AppendString(pThis->m_pChunk->GetText());
    return true;
}

bool GetAttributes(CNativeState& state, int, void* pUserData)
{
    CXmlElement* pThis;
    if (!GetBuiltinThis(state, pUserData, pThis))
        return false;
    state.m_RVal.Append(pThis->m_pChunk->GetAttributes()->Clone());
    return true;
}

// Drops only this element's list of child objects; the chunk keeps its own children, so name, text
// and attributes read the same afterwards.
bool Clear(CNativeState& state, int, void* pUserData)
{
    CXmlElement* pThis;
    if (!GetBuiltinThis(state, pUserData, pThis))
        return false;
    pThis->m_Children.clear();
    return true;
}

bool FailMissingAttribute(CNativeState& state, std::string_view name)
{
    // The explicit length is needed because a string_view need not be null-terminated; SetError's
    // result is returned so callers can pass it straight back as their own.
    return state.SetError("attribute %.*s doesn't exist", static_cast<int>(name.size()), name.data());
}

// The attribute named by argument 1 and its text.
bool GetAttributeText(CNativeState& state, void* pUserData, std::string_view& name, const std::string*& pText)
{
    CXmlElement* pThis;
    // Fails before pText is set when either the receiver or the name argument cannot be read.
    if (!GetBuiltinThis(state, pUserData, pThis) || !state.GetString(0, name))
        return false;
    pText = pThis->m_pChunk->GetAttribute(name);
    // A found attribute short-circuits to true; otherwise the error is raised and its result
    // returned.
    return pText || FailMissingAttribute(state, name);
}

bool GetStringAttribute(CNativeState& state, int, void* pUserData)
{
    std::string_view name;
    const std::string* pText;
    if (!GetAttributeText(state, pUserData, name, pText))
        return false;
    state.m_RVal.AppendString(*pText);
    return true;
}

// "true"/"1" and "false"/"0"; any other text counts as missing.
bool GetBoolAttribute(CNativeState& state, int, void* pUserData)
{
    std::string_view name;
    const std::string* pText;
    if (!GetAttributeText(state, pUserData, name, pText))
        return false;
    // For example "1" yields true and "0" yields false, while "yes" raises the same "doesn't
    // exist" error as an absent attribute.
    if (*pText != "true" && *pText != "1" && *pText != "false" && *pText != "0")
        return FailMissingAttribute(state, name);
    state.m_RVal.AppendBoolean(*pText == "true" || *pText == "1");
    return true;
}

bool GetIntegerAttribute(CNativeState& state, int, void* pUserData)
{
    std::string_view name;
    const std::string* pText;
    if (!GetAttributeText(state, pUserData, name, pText))
        return false;
    // ParseInt32 gives 0 when the text has no leading number, ignores trailing text ("12px" gives
    // 12) and clamps to the 32-bit range ("99999999999" gives 2147483647).
    state.m_RVal.AppendInteger(ParseInt32(*pText));
    return true;
}

bool GetFloatAttribute(CNativeState& state, int, void* pUserData)
{
    std::string_view name;
    const std::string* pText;
    if (!GetAttributeText(state, pUserData, name, pText))
        return false;
    // Parsed as a double and then narrowed to float; text that strtod cannot read gives 0.
    state.m_RVal.AppendFloat(static_cast<float>(ParseDouble(*pText)));
    return true;
}

bool ConstructDocument(CNativeState& state, int, void* pUserData)
{
    // A new document starts with no root element, so rootElement is null until load succeeds.
    ReturnNewObject(state, MakeRef<CXmlDocument>(ClassOf(pUserData)));
    return true;
}

bool GetRootElement(CNativeState& state, int, void* pUserData)
{
    CXmlDocument* pThis;
    if (!GetBuiltinThis(state, pUserData, pThis))
        return false;
    state.m_RVal.AppendObject(pThis->m_pRoot.Get());
    return true;
}

// (stream object): a binary chunk file or XML text; false when neither loads.
bool Load(CNativeState& state, int, void* pUserData)
{
    CXmlDocument* pThis;
    Stream* pStream;
    if (!GetBuiltinThis(state, pUserData, pThis) || !state.GetStream(0, pStream))
        return false;
    std::unique_ptr<CElementChunk> pDocument = LoadDocument(pStream);
    if (!pDocument)
    {
        // A stream that loads as neither format gives false to the script rather than an error,
        // and the previous root is kept.
        state.m_RVal.AppendBoolean(false);
        return true;
    }
    auto pTree = MakeRef<CXmlTree>(std::move(pDocument));
    // Replaces any previous root; the old tree survives as long as elements built from it are
    // still referenced.
    pThis->m_pRoot = BuildElement(state.m_pHost->GetXmlElementClass(), pTree, pTree->m_pRoot.get(), nullptr);
    state.m_RVal.AppendBoolean(true);
    return true;
}

} // namespace

// Each callback is registered with its own class as user data, so ClassOf and GetBuiltinThis can
// tell which class they serve.
void RegisterXmlClasses(CScriptingHost& host)
{
    ReflectedClass& element = host.GetRoot().AddClass("XmlElement");
    element.SetConstructor("t", ConstructElement, &element);
    element.AddProperty(&element, "childrenCount", ARGUMENT_LONGINTEGER, GetChildrenCount, nullptr);
    element.AddProperty(&element, "children", ARGUMENT_ARRAY, GetChildren, nullptr);
    element.AddProperty(&element, "parent", ARGUMENT_OBJECT, GetParent, nullptr);
    element.AddProperty(&element, "name", ARGUMENT_STRING, GetName, nullptr);
    element.AddProperty(&element, "text", ARGUMENT_STRING, GetText, nullptr);
    element.AddProperty(&element, "attributes", ARGUMENT_MAP, GetAttributes, nullptr);
    element.AddFunction("clear", "t", Clear, &element);
    element.AddFunction("getStringAttribute", "ts", GetStringAttribute, &element);
    element.AddFunction("getBoolAttribute", "ts", GetBoolAttribute, &element);
    element.AddFunction("getIntegerAttribute", "ts", GetIntegerAttribute, &element);
    element.AddFunction("getFloatAttribute", "ts", GetFloatAttribute, &element);
    // Stored so that elements built by Load get the same class as elements scripts construct.
    host.SetXmlElementClass(&element);

    ReflectedClass& document = host.GetRoot().AddClass("XmlDocument");
    document.SetConstructor("t", ConstructDocument, &document);
    document.AddProperty(&document, "rootElement", ARGUMENT_OBJECT, GetRootElement, nullptr);
    // The "x" argument is read by Load as a stream, and "t" stands for the receiver in every
    // signature here.
    document.AddFunction("load", "tx", Load, &document);
}

} // namespace Tessel3D
