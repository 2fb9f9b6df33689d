/*
 * Implements the value factory that native modules use to build script values. Each Create method
 * builds a counted engine value of the matching kind and passes it to Make. Make wraps the value
 * in its CArgumentImpl wrapper and writes that wrapper to the module's out pointer. A null out
 * pointer or a null input fails with VORTAN_NULL_ARGUMENT, and the value is then not handed out.
 */
#include "Modules/ArgumentFactoryImpl.h"

#include "Modules/InlineFunction.h"
#include "Modules/ModuleInterfaceImpl.h"
#include "Modules/ObjectWrappers.h"
#include "Modules/ValueWrappers.h"

#include <algorithm>
#include <cstring>

namespace Tessel3D::Modules
{

// Every Create method ends here, so the null out-pointer check is made once, after the value is
// built.
int32_t CArgumentFactoryImpl::Make(IArgument** ppValue, TRef<CArgument> pValue)
{
    if (!ppValue)
        return VORTAN_NULL_ARGUMENT;
    *ppValue = CArgumentImpl::Wrap(pValue.Get());
    return VORTAN_OK;
}

int32_t CArgumentFactoryImpl::CreateBoolean(IArgument** ppValue, bool value)
{
    return Make(ppValue, MakeRef<CArgumentBoolean>(value));
}

int32_t CArgumentFactoryImpl::CreateString(IArgument** ppValue, const char* text, size_t length)
{
    if (!text)
        return VORTAN_NULL_ARGUMENT;
    // Exactly length bytes are taken, so the text may hold NULs and needs no terminator.
    return Make(ppValue, MakeRef<CArgumentString>(std::string_view(text, length)));
}

int32_t CArgumentFactoryImpl::CreateString(IArgument** ppValue, const char* text)
{
    if (!text)
        return VORTAN_NULL_ARGUMENT;
    // NUL-terminated form: the length is found with strlen, so "abc" gives length 3.
    return CreateString(ppValue, text, std::strlen(text));
}

int32_t CArgumentFactoryImpl::CreateObject(IArgument** ppValue, Interfaces::IBaseObject* pObject)
{
    // ObjectOf maps the module's interface back to the engine object. A null result is reported as
    // a null argument.
    CBaseObject* pNative = ObjectOf(pObject);
    if (!pNative)
        return VORTAN_NULL_ARGUMENT;
    // The object makes its own argument value, so each object kind can choose how it appears as a
    // value.
    return Make(ppValue, TRef<CArgument>::Adopt(pNative->CreateArgument()));
}

int32_t CArgumentFactoryImpl::CreateVector2D(IArgument** ppValue, float x, float y)
{
    return Make(ppValue, MakeRef<CArgumentVector2D>(Vector2D{x, y}));
}

int32_t CArgumentFactoryImpl::CreateVector3D(IArgument** ppValue, float x, float y, float z)
{
    return Make(ppValue, MakeRef<CArgumentVector3D>(Vector3D{x, y, z}));
}

int32_t CArgumentFactoryImpl::CreateVector4D(IArgument** ppValue, float, float, float, float)
{
    // Vector4D values are not supported. The out pointer is still cleared so the caller never
    // reads a stale pointer.
    if (ppValue)
        *ppValue = nullptr;
    return VORTAN_NOT_SUPPORTED;
}

int32_t CArgumentFactoryImpl::CreateMatrix4x4(IArgument** ppValue, const float* pMatrix)
{
    if (!pMatrix)
        return VORTAN_NULL_ARGUMENT;
    Matrix4x4 value;
    // pMatrix must point to at least 16 floats. They are copied in order into value.m.
    std::copy_n(pMatrix, 16, value.m);
    return Make(ppValue, MakeRef<CArgumentMatrix4x4>(value));
}

int32_t CArgumentFactoryImpl::CreateInt32(IArgument** ppValue, int32_t value)
{
    return Make(ppValue, MakeRef<CArgumentInteger>(value));
}

int32_t CArgumentFactoryImpl::CreateUInt32(IArgument** ppValue, uint32_t value)
{
    // The bits are kept and the value is stored as a signed 32-bit integer, so 4294967295 arrives
    // as -1.
    return CreateInt32(ppValue, static_cast<int32_t>(value));
}

int32_t CArgumentFactoryImpl::CreateInt64(IArgument** ppValue, int64_t value)
{
    return Make(ppValue, MakeRef<CArgumentLongInteger>(value));
}

int32_t CArgumentFactoryImpl::CreateUInt64(IArgument** ppValue, uint64_t value)
{
    // Same as the 32-bit case: 2^64 - 1 becomes -1 as a 64-bit integer.
    return CreateInt64(ppValue, static_cast<int64_t>(value));
}

int32_t CArgumentFactoryImpl::CreateFloat(IArgument** ppValue, float value)
{
    return Make(ppValue, MakeRef<CArgumentFloat>(value));
}

int32_t CArgumentFactoryImpl::CreateDouble(IArgument** ppValue, double value)
{
    return Make(ppValue, MakeRef<CArgumentDouble>(value));
}

int32_t CArgumentFactoryImpl::CreateFunction(IArgument** ppValue, Interfaces::IModuleInterface* pModule,
                                             Interfaces::NativeFunctionCallback callback, void* pUserData)
{
    if (!pModule || !callback)
        return VORTAN_NULL_ARGUMENT;
    // The cast assumes pModule is the host's own CModuleInterfaceImpl, as handed to
    // RegisterModule. The callback runs against that interface's host.
    CScriptingHost* pHost = static_cast<CModuleInterfaceImpl*>(pModule)->GetHost();
    auto pFunction = MakeRef<CInlineFunction>(pHost, callback, pUserData);
    // The inline function carries the callback and pUserData. It is wrapped as a function value
    // that scripts and native code can call.
    return Make(ppValue, MakeRef<CArgumentFunction>(pFunction.Get()));
}

} // namespace Tessel3D::Modules
