#pragma once
// The script classes and functions every script sees, registered when the host is
// built. Methods, constructors and properties of a built-in class get the class as
// their user data, so they check `this` against the class that registered them.

#include "Engine/NativeState.h"
#include "Engine/ScriptingHost.h"

namespace Tessel3D
{

void RegisterBuiltinClasses(CScriptingHost& host);

void RegisterRootFunctions(CScriptingHost& host);
void RegisterPlatformInfo(CScriptingHost& host);
void RegisterVectorClasses(CScriptingHost& host);
void RegisterMatrixClass(CScriptingHost& host);
void RegisterStreamClass(CScriptingHost& host);
void RegisterTextReaderClass(CScriptingHost& host);

// Lines that "readLine" hands out are at most this many code units, terminator
// included: a longer line comes back in pieces of 1023 units, its rest with the
// following calls.
constexpr size_t LINE_BUFFER_UNITS = 1024;

inline ReflectedClass* ClassOf(void* pUserData)
{
    return static_cast<ReflectedClass*>(pUserData);
}

// The receiver as the native type T of the class given as user data.
template <class T> bool GetBuiltinThis(CNativeState& state, void* pUserData, T*& pThis)
{
    return state.GetThis(ClassOf(pUserData), pThis);
}

// Returns a new object and lets the result hold the only reference.
inline void ReturnNewObject(CNativeState& state, TRef<CBaseObject> pObject)
{
    state.m_RVal.AppendObject(pObject.Get());
}

} // namespace Tessel3D
