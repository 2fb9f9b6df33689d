/*
 * Implements the module-facing value wrappers. The generic value wrapper converts to the concrete
 * types on request. It hands out array, dictionary or function views only when the value really is
 * of that kind, and the array and dictionary wrappers answer IArgument back. The typed getters
 * write their outputs only on success and report null outputs before converting. The array and
 * dictionary wrappers forward mutations to the engine container, and reservations that cannot be
 * allocated are turned into a status code instead of an exception.
 */
#include "Modules/ValueWrappers.h"

#include "Modules/ObjectWrappers.h"
#include "Modules/ReflectionWrappers.h"

#include "Engine/Assert.h"

#include <algorithm>
#include <new>

namespace Tessel3D::Modules
{

namespace
{

// Answers IArgument from the array and map wrappers.
int32_t QueryArgument(CArgument* pValue, const GUID* pIid, void** ppOut)
{
    // VORTAN_NOT_FOUND is a signal to the caller to fall through to its own interface.
    if (ppOut && pIid && IsInterface(pIid, Interfaces::IID_IArgument))
        return Hand(CArgumentImpl::Wrap(pValue), ppOut);
    return VORTAN_NOT_FOUND;
}

// Runs a reservation, answering "allocation failed" for a size the process cannot hold.
template <class F> int32_t Reserve(F reserve)
{
    // Only allocation and length failures are caught. Any other exception passes through.
    try
    {
        reserve();
        return VORTAN_OK;
    }
    catch (const std::bad_alloc&)
    {
    }
    catch (const std::length_error&)
    {
    }
    return VORTAN_WRONG_STATE;
}

} // namespace

CArgument* ValueOf(IArgument* pArgument)
{
    // No null check is done here: the pointer must be a CArgumentImpl made by this server.
    return static_cast<CArgumentImpl*>(pArgument)->GetWrapped();
}

int32_t CArgumentImpl::QueryInterface(const GUID* pIid, void** ppOut)
{
    if (ppOut && pIid)
    {
        // Each view is offered only for a matching kind. For example, asking a number for
        // IID_IArray skips all three branches and goes to QueryOwnInterface.
        if (m_Object->IsArray() && IsInterface(pIid, Interfaces::IID_IArray))
            return Hand(CArrayImpl::Wrap(m_Object.Get()), ppOut);
        if (m_Object->IsMap() && IsInterface(pIid, Interfaces::IID_IDictionary))
            return Hand(CDictionaryImpl::Wrap(m_Object.Get()), ppOut);
        // The function is resolved inside the condition, so ToFunction is called only for function
        // values.
        if (CFunction* pFunction = m_Object->IsFunction() ? m_Object->ToFunction() : nullptr;
            pFunction && IsInterface(pIid, Interfaces::IID_IFunction))
            return Hand(CFunctionImpl::Wrap(pFunction), ppOut);
    }
    return QueryOwnInterface(pIid, ppOut, Interfaces::IID_IArgument);
}

int32_t CArgumentImpl::Clone(IArgument** ppCopy)
{
    if (!ppCopy)
        return VORTAN_NULL_ARGUMENT;
    TRef<CArgument> pCopy = m_Object->Clone();
    // A value kind that cannot be cloned yields a null copy, which is reported as
    // VORTAN_NOT_SUPPORTED.
    if (!pCopy)
        return VORTAN_NOT_SUPPORTED;
    *ppCopy = Wrap(pCopy.Get());
    return VORTAN_OK;
}

int32_t CArgumentImpl::GetString(const char** ppText, size_t* pLength)
{
    if (!ppText)
        return VORTAN_NULL_ARGUMENT;
    std::string_view text;
    if (!m_Object->ToString(text))
        return VORTAN_FAILED;
    // The value's own text: NUL-terminated, and kept as long as this wrapper holds the value.
    *ppText = text.data();
    if (pLength)
        *pLength = text.size();
    return VORTAN_OK;
}

int32_t CArgumentImpl::GetObject(IBaseObject** ppObject, IReflectedClass* pClass)
{
    if (!ppObject)
        return VORTAN_NULL_ARGUMENT;
    // With a class given, the conversion is restricted to that class. A non-object value, or an
    // object of the wrong class, yields null here.
    CBaseObject* pObject = pClass ? m_Object->ToObject(ClassOf(pClass)) : m_Object->ToObject();
    if (!pObject)
        return VORTAN_NOT_FOUND;
    *ppObject = CBaseObjectImpl::Wrap(pObject);
    return VORTAN_OK;
}

int32_t CArgumentImpl::GetVector2D(float* pX, float* pY)
{
    if (!pX || !pY)
        return VORTAN_NULL_ARGUMENT;
    Vector2D value;
    // The outputs are written only after a successful conversion, so on failure the caller's
    // variables keep their values.
    if (!m_Object->ToVector2D(value))
        return VORTAN_FAILED;
    *pX = value.x;
    *pY = value.y;
    return VORTAN_OK;
}

int32_t CArgumentImpl::GetVector3D(float* pX, float* pY, float* pZ)
{
    if (!pX || !pY || !pZ)
        return VORTAN_NULL_ARGUMENT;
    Vector3D value;
    if (!m_Object->ToVector3D(value))
        return VORTAN_FAILED;
    *pX = value.x;
    *pY = value.y;
    *pZ = value.z;
    return VORTAN_OK;
}

int32_t CArgumentImpl::GetMatrix4x4(float* pMatrix)
{
    if (!pMatrix)
        return VORTAN_NULL_ARGUMENT;
    Matrix4x4 value;
    if (!m_Object->ToMatrix4x4(value))
        return VORTAN_FAILED;
    // Exactly 16 floats are written, so pMatrix must have room for a full 4x4 matrix.
    std::copy_n(value.m, 16, pMatrix);
    return VORTAN_OK;
}

int32_t CArgumentImpl::GetFunction(IFunction** ppFunction)
{
    if (!ppFunction)
        return VORTAN_NULL_ARGUMENT;
    // The assertion flags a non-function value. The check below still returns VORTAN_WRONG_STATE
    // if the assertion does not stop the call.
    TESSEL_ASSERT(m_Object->IsFunction());
    CFunction* pFunction = m_Object->IsFunction() ? m_Object->ToFunction() : nullptr;
    if (!pFunction)
        return VORTAN_WRONG_STATE;
    *ppFunction = CFunctionImpl::Wrap(pFunction);
    return VORTAN_OK;
}

int32_t CArgumentImpl::GetStream(IStream** ppStream)
{
    if (!ppStream)
        return VORTAN_NULL_ARGUMENT;
    // A non-object gives a null object, and the dynamic_cast turns that null, or any object that
    // is not a script stream, into null.
    auto* pHolder = dynamic_cast<CScriptStream*>(m_Object->ToObject());
    if (!pHolder)
        return VORTAN_WRONG_STATE;
    *ppStream = CStreamImpl::Wrap(pHolder);
    return VORTAN_OK;
}

int32_t CArrayImpl::QueryInterface(const GUID* pIid, void** ppOut)
{
    // IArgument is answered first. Every other interface falls through to the array's own
    // interface.
    if (int32_t status = QueryArgument(m_Object.Get(), pIid, ppOut); status != VORTAN_NOT_FOUND)
        return status;
    return QueryOwnInterface(pIid, ppOut, Interfaces::IID_IArray);
}

int32_t CArrayImpl::Get(size_t index, IArgument** ppValue)
{
    if (!ppValue)
        return VORTAN_NULL_ARGUMENT;
    CArgument* pValue = Elements().Get(index);
    // An index past the end is reported as VORTAN_OUT_OF_RANGE, and *ppValue is left unwritten.
    if (!pValue)
        return VORTAN_OUT_OF_RANGE;
    *ppValue = CArgumentImpl::Wrap(pValue);
    return VORTAN_OK;
}

int32_t CArrayImpl::Clear()
{
    Elements().Clear();
    return VORTAN_OK;
}

int32_t CArrayImpl::ClearAndReserve(size_t count)
{
    // Clearing happens before the reservation, so if the reservation fails the array is left
    // empty, not left with its old contents.
    Elements().Clear();
    return Reserve([&] { Elements().Reserve(count); });
}

int32_t CArrayImpl::Append(IArgument* pValue)
{
    if (!pValue)
        return VORTAN_NULL_ARGUMENT;
    // The element is added through AppendClone, not by storing the caller's value object.
    Elements().AppendClone(ValueOf(pValue));
    return VORTAN_OK;
}

int32_t CArrayImpl::MoveTo(IArray* pDestination)
{
    if (!pDestination)
        return VORTAN_NULL_ARGUMENT;
    CArgumentArray& destination = static_cast<CArrayImpl*>(pDestination)->Elements();
    // Moving an array onto itself is skipped, because clearing the destination would otherwise
    // erase the source.
    if (&destination != &Elements())
    {
        // The destination loses its old elements before it receives the moved ones.
        destination.Clear();
        Elements().MoveTo(destination);
    }
    return VORTAN_OK;
}

int32_t CDictionaryImpl::QueryInterface(const GUID* pIid, void** ppOut)
{
    if (int32_t status = QueryArgument(m_Object.Get(), pIid, ppOut); status != VORTAN_NOT_FOUND)
        return status;
    return QueryOwnInterface(pIid, ppOut, Interfaces::IID_IDictionary);
}

int32_t CDictionaryImpl::Clear()
{
    Entries().Clear();
    return VORTAN_OK;
}

int32_t CDictionaryImpl::ClearAndReserve(size_t count)
{
    Entries().Clear();
    return Reserve([&] { Entries().Reserve(count); });
}

int32_t CDictionaryImpl::Remove(const char* key)
{
    if (!key)
        return VORTAN_NULL_ARGUMENT;
    // A key that is not present is reported as VORTAN_NOT_FOUND, not silently ignored.
    return Entries().Remove(key) ? VORTAN_OK : VORTAN_NOT_FOUND;
}

int32_t CDictionaryImpl::Get(const char* key, IArgument** ppValue)
{
    if (!key || !ppValue)
        return VORTAN_NULL_ARGUMENT;
    // A missing key leaves *ppValue unwritten.
    CArgument* pValue = Entries().Get(key);
    if (!pValue)
        return VORTAN_NOT_FOUND;
    *ppValue = CArgumentImpl::Wrap(pValue);
    return VORTAN_OK;
}

int32_t CDictionaryImpl::Set(const char* key, IArgument* pValue)
{
    if (!key || !pValue)
        return VORTAN_NULL_ARGUMENT;
    // The value is stored through a TRef to the caller's value object, unlike CArrayImpl::Append,
    // which goes through AppendClone.
    Entries().Set(key, TRef<CArgument>(ValueOf(pValue)));
    return VORTAN_OK;
}

} // namespace Tessel3D::Modules
