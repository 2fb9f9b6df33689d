/*
 * Implements the call state a module callback receives for one call, plus CallModuleCallback,
 * which builds that state. CNativeStateImpl forwards to the engine CNativeState: Get methods read
 * arguments by index and write them to out pointers, and Return methods append results through
 * SetResult. Objects, functions and arguments are handed out through their cached wrappers, so the
 * module releases what it receives. Get methods return false and leave outputs unwritten when a
 * pointer is null or the argument has the wrong kind. Return methods reject null pointers with
 * VORTAN_NULL_ARGUMENT before touching the result.
 */
#include "Modules/NativeStateImpl.h"

#include "Modules/ModuleCalls.h"
#include "Modules/ObjectWrappers.h"
#include "Modules/ReflectionWrappers.h"
#include "Modules/ValueWrappers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Tessel3D
{

bool CallModuleCallback(ModuleCallback callback, CNativeState& state, int argumentCount, void* pUserData)
{
    // The module's view of the state lives on the stack for this call only. The module must not
    // keep the pointer after returning.
    Modules::CNativeStateImpl moduleState(state);
    return callback(&moduleState, argumentCount, pUserData);
}

} // namespace Tessel3D

namespace Tessel3D::Modules
{

namespace
{

// Hands out the object's wrapper, or null for no object.
IBaseObject* WrapObject(CBaseObject* pObject)
{
    return pObject ? CBaseObjectImpl::Wrap(pObject) : nullptr;
}

} // namespace

int32_t CNativeStateImpl::QueryInterface(const GUID* pIid, void** ppOut)
{
    if (!ppOut || !pIid)
        return VORTAN_NULL_ARGUMENT;
    if (!IsInterface(pIid, Interfaces::IID_INativeState))
        return VORTAN_NOT_FOUND;
    AddRef();
    return Hand(static_cast<INativeState*>(this), ppOut);
}

bool CNativeStateImpl::SetError(const char* format, ...)
{
    // A null format still sets an error, so the call fails with a fixed message.
    if (!format)
        return m_State.SetError("Unknown error");
    char text[4096];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 4095 bytes plus the NUL.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // The formatted text is passed as an argument to "%s", so any '%' it contains is not formatted
    // twice.
    return m_State.SetError("%s", text);
}

int32_t CNativeStateImpl::GetArgument(size_t index, IArgument** ppValue)
{
    if (!ppValue)
        return VORTAN_NULL_ARGUMENT;
    // Null means the index lies past the last argument. With two arguments, index 2 fails with
    // VORTAN_OUT_OF_RANGE.
    CArgument* pValue = m_State.GetArgument(index);
    if (!pValue)
        return VORTAN_OUT_OF_RANGE;
    *ppValue = CArgumentImpl::Wrap(pValue);
    return VORTAN_OK;
}

bool CNativeStateImpl::GetBoolean(size_t index, bool* pValue)
{
    return pValue && m_State.GetBoolean(index, *pValue);
}

const char* CNativeStateImpl::GetString(size_t index, size_t* pLength)
{
    std::string_view text;
    // Only the first MAX_STRING_ARGUMENTS indexes can be read as strings. A higher index or a
    // non-string argument gives null.
    if (index >= MAX_STRING_ARGUMENTS || !m_State.GetString(index, text))
        return nullptr;
    // The argument's own text: NUL-terminated and held by the call until it returns.
    if (pLength)
        *pLength = text.size();
    return text.data();
}

bool CNativeStateImpl::GetVector2D(size_t index, float* pX, float* pY)
{
    Vector2D value;
    // Outputs are written only after every pointer is checked and the read succeeds, so they are
    // left unchanged on failure.
    if (!pX || !pY || !m_State.GetVector2D(index, value))
        return false;
    *pX = value.x;
    *pY = value.y;
    return true;
}

bool CNativeStateImpl::GetVector3D(size_t index, float* pX, float* pY, float* pZ)
{
    Vector3D value;
    if (!pX || !pY || !pZ || !m_State.GetVector3D(index, value))
        return false;
    *pX = value.x;
    *pY = value.y;
    *pZ = value.z;
    return true;
}

bool CNativeStateImpl::GetMatrix4x4(size_t index, float* pMatrix)
{
    Matrix4x4 value;
    if (!pMatrix || !m_State.GetMatrix4x4(index, value))
        return false;
    // pMatrix must have room for 16 floats, copied in the same order CreateMatrix4x4 reads them.
    std::copy_n(value.m, 16, pMatrix);
    return true;
}

bool CNativeStateImpl::GetObject(IReflectedClass* pClass, size_t index, bool bAllowNull, IBaseObject** ppObject)
{
    CBaseObject* pObject = nullptr;
    // The argument must be an instance of pClass. When bAllowNull is set, a null argument passes
    // and *ppObject becomes null.
    if (!pClass || !ppObject || !m_State.GetObject(index, ClassOf(pClass), pObject, bAllowNull))
        return false;
    *ppObject = WrapObject(pObject);
    return true;
}

bool CNativeStateImpl::GetInstance(size_t index, IBaseObject** ppObject)
{
    CBaseObject* pObject = nullptr;
    if (!ppObject || !m_State.GetInstance(index, pObject))
        return false;
    *ppObject = WrapObject(pObject);
    return true;
}

bool CNativeStateImpl::GetFunction(size_t index, IFunction** ppFunction)
{
    CFunction* pFunction = nullptr;
    if (!ppFunction || !m_State.GetFunction(index, pFunction))
        return false;
    *ppFunction = CFunctionImpl::Wrap(pFunction);
    return true;
}

bool CNativeStateImpl::GetReserved(size_t, void** ppOut)
{
    // The reserved slot never yields a value, but the out pointer is cleared.
    if (ppOut)
        *ppOut = nullptr;
    return false;
}

bool CNativeStateImpl::GetThis(IBaseObject** ppThis, IReflectedClass* pClass)
{
    CBaseObject* pThis = nullptr;
    // ClassOf(pClass) gives the class 'this' must belong to. The type check itself is made by the
    // engine state.
    if (!ppThis || !m_State.GetThis(ClassOf(pClass), pThis))
        return false;
    *ppThis = WrapObject(pThis);
    return true;
}

int32_t CNativeStateImpl::GetThisObject(IBaseObject** ppThis, IReflectedClass* pClass)
{
    if (!ppThis)
        return VORTAN_NULL_ARGUMENT;
    CBaseObject* pThis = m_State.GetThisObject();
    if (!pThis)
        return VORTAN_NOT_FOUND;
    // A null pClass accepts any 'this'. Otherwise 'this' must have a class that IsA the wanted
    // one. An object with no class fails with "<name> expected for 'this'".
    if (ReflectedClass* pWanted = ClassOf(pClass); pWanted && !(pThis->GetClass() && pThis->GetClass()->IsA(pWanted)))
    {
        m_State.SetError("%s expected for 'this'", pWanted->GetName().c_str());
        return VORTAN_FAILED;
    }
    *ppThis = WrapObject(pThis);
    return VORTAN_OK;
}

int32_t CNativeStateImpl::Return(IArgument* pValue)
{
    if (!pValue)
        return VORTAN_NULL_ARGUMENT;
    // The value is cloned into the result, so the module may release its IArgument right after
    // returning it.
    return SetResult([&](CReturnValue& result) { result.AppendClone(ValueOf(pValue)); });
}

int32_t CNativeStateImpl::ReturnNull()
{
    return SetResult([](CReturnValue& result) { result.AppendNull(); });
}

int32_t CNativeStateImpl::ReturnUndefined()
{
    return SetResult([](CReturnValue& result) { result.AppendUndefined(); });
}

int32_t CNativeStateImpl::ReturnBoolean(bool value)
{
    return SetResult([&](CReturnValue& result) { result.AppendBoolean(value); });
}

int32_t CNativeStateImpl::ReturnString(const char* text, size_t length)
{
    if (!text)
        return VORTAN_NULL_ARGUMENT;
    return SetResult([&](CReturnValue& result) { result.AppendString(std::string_view(text, length)); });
}

int32_t CNativeStateImpl::ReturnString(const char* text)
{
    if (!text)
        return VORTAN_NULL_ARGUMENT;
    return ReturnString(text, std::strlen(text));
}

int32_t CNativeStateImpl::ReturnInt32(int32_t value)
{
    return SetResult([&](CReturnValue& result) { result.AppendInteger(value); });
}

int32_t CNativeStateImpl::ReturnUInt32(uint32_t value)
{
    // The bits are kept: 4294967295 is returned as -1.
    return ReturnInt32(static_cast<int32_t>(value));
}

int32_t CNativeStateImpl::ReturnInt64(int64_t value)
{
    return SetResult([&](CReturnValue& result) { result.AppendLongInteger(value); });
}

int32_t CNativeStateImpl::ReturnUInt64(uint64_t value)
{
    // Same for 64 bits: 2^64 - 1 is returned as -1.
    return ReturnInt64(static_cast<int64_t>(value));
}

int32_t CNativeStateImpl::ReturnFloat(float value)
{
    return SetResult([&](CReturnValue& result) { result.AppendFloat(value); });
}

int32_t CNativeStateImpl::ReturnDouble(double value)
{
    return SetResult([&](CReturnValue& result) { result.AppendDouble(value); });
}

int32_t CNativeStateImpl::ReturnVector2D(float x, float y)
{
    return SetResult([&](CReturnValue& result) { result.AppendVector2D({x, y}); });
}

int32_t CNativeStateImpl::ReturnVector3D(float x, float y, float z)
{
    return SetResult([&](CReturnValue& result) { result.AppendVector3D({x, y, z}); });
}

int32_t CNativeStateImpl::ReturnMatrix4x4(const float* pMatrix)
{
    if (!pMatrix)
        return VORTAN_NULL_ARGUMENT;
    Matrix4x4 value;
    // Reads 16 floats from pMatrix, in the same layout CreateMatrix4x4 uses.
    std::copy_n(pMatrix, 16, value.m);
    return SetResult([&](CReturnValue& result) { result.AppendMatrix4x4(value); });
}

int32_t CNativeStateImpl::ReturnObject(IBaseObject* pObject)
{
    if (!pObject)
        return VORTAN_NULL_ARGUMENT;
    // ObjectOf maps the interface back to the engine object that goes into the results.
    return SetResult([&](CReturnValue& result) { result.AppendObject(ObjectOf(pObject)); });
}

int32_t CNativeStateImpl::ReturnStream(IStream* pStream)
{
    if (!pStream)
        return VORTAN_NULL_ARGUMENT;
    // The stream goes to the engine state rather than into the result list. The cast assumes
    // pStream is the host's own CStreamImpl.
    return SetResult([&](CReturnValue&)
                     { m_State.ReturnStream(static_cast<CStreamImpl*>(pStream)->GetWrapped()->GetStream()); });
}

} // namespace Tessel3D::Modules
