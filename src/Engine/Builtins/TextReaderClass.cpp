/*
 * Implements the script "TextReader" class, whose objects own a CTextReader through a unique_ptr.
 * The constructor builds the reader over a stream argument, close releases it, and every other
 * method checks through GetOpenThis that it is still held. Reads that hit the end return null
 * rather than failing. Registration also hands the class to the host through SetTextReaderClass.
 */
#include "Builtins/Builtins.h"
#include "Engine/ObjectValue.h"
#include "Engine/TextStream.h"

#include <memory>
#include <optional>

namespace Tessel3D
{

namespace
{

using CScriptTextReader = CObjectValue<std::unique_ptr<CTextReader>>;

// The receiver while it has a reader; "TextReader is closed" once closed.
bool GetOpenThis(CNativeState& state, void* pUserData, CScriptTextReader*& pThis)
{
    if (!GetBuiltinThis(state, pUserData, pThis))
        return false;
    return pThis->m_Value || state.SetError("TextReader is closed");
}

// (stream object): reads the stream from its current position on.
bool Construct(CNativeState& state, int, void* pUserData)
{
    Stream* pStream;
    if (!state.GetStream(0, pStream))
        return false;
    // The new object takes sole ownership of the reader; ClassOf(pUserData) gives it the
    // registered class.
    ReturnNewObject(state, MakeRef<CScriptTextReader>(ClassOf(pUserData), std::make_unique<CTextReader>(pStream)));
    return true;
}

bool Close(CNativeState& state, int, void* pUserData)
{
    CScriptTextReader* pThis;
    if (!GetOpenThis(state, pUserData, pThis))
        return false;
    // Resetting the pointer is what marks the object closed, so a second close fails in
    // GetOpenThis.
    pThis->m_Value.reset();
    return true;
}

// An empty optional means no more text and becomes a script null, not an error.
void ReturnText(CNativeState& state, const std::optional<std::string>& text)
{
    if (text)
        state.m_RVal.AppendString(*text);
    else
        state.m_RVal.AppendNull();
}

bool LoadText(CNativeState& state, int, void* pUserData)
{
    CScriptTextReader* pThis;
    if (!GetOpenThis(state, pUserData, pThis))
        return false;
    ReturnText(state, pThis->m_Value->LoadText());
    return true;
}

bool ReadLine(CNativeState& state, int, void* pUserData)
{
    CScriptTextReader* pThis;
    if (!GetOpenThis(state, pUserData, pThis))
        return false;
    ReturnText(state, pThis->m_Value->ReadLine(LINE_BUFFER_UNITS));
    return true;
}

bool ReadCharacter(CNativeState& state, int, void* pUserData)
{
    CScriptTextReader* pThis;
    if (!GetOpenThis(state, pUserData, pThis))
        return false;
    // A character comes back as its code point in a 32-bit integer; for example 'A' returns 65.
    if (std::optional<char32_t> character = pThis->m_Value->ReadCharacter())
        state.m_RVal.AppendInteger(static_cast<int32_t>(*character));
    else
        state.m_RVal.AppendNull();
    return true;
}

} // namespace

void RegisterTextReaderClass(CScriptingHost& host)
{
    ReflectedClass& type = host.GetRoot().AddClass("TextReader");
    type.SetConstructor("tx", Construct, &type);
    type.AddFunction("close", "t", Close, &type);
    type.AddFunction("loadText", "t", LoadText, &type);
    type.AddFunction("readLine", "t", ReadLine, &type);
    type.AddFunction("readCharacter", "t", ReadCharacter, &type);
    host.SetTextReaderClass(&type);
}

} // namespace Tessel3D
