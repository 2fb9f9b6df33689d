/*
 * Declares the module-facing wrappers for dynamic values. The generic value wrapper answers type
 * queries and conversions. The array and dictionary wrappers reinterpret the same value object as
 * its engine container, which is why they are reached only through a kind check. Each wrapper is
 * cached per value and holds it through a TRef.
 */
#pragma once
// Dynamic values seen by native modules: any value (IArgument), and the array
// and map kinds through their own interfaces (IArray, IDictionary). Each wrapper
// holds one reference on its value.

#include "Modules/ModuleWrapper.h"

#include "Engine/Arguments.h"

namespace Tessel3D::Modules
{

using Interfaces::IArgument;
using Interfaces::IArray;
using Interfaces::IBaseObject;
using Interfaces::IDictionary;
using Interfaces::IFunction;
using Interfaces::IReflectedClass;
using Interfaces::IStream;

// The value behind an IArgument the server handed out.
CArgument* ValueOf(IArgument* pArgument);

// This is the entry point for every value a module sees. Array, dictionary and function views are
// derived from it through QueryInterface.
class CArgumentImpl final : public TCachedWrapper<CArgumentImpl, IArgument, CArgument, TRef<CArgument>>
{
public:
    explicit CArgumentImpl(CArgument* pValue) : TCachedWrapper(pValue) {}

    int32_t QueryInterface(const GUID* pIid, void** ppOut) override;
    int32_t Clone(IArgument** ppOut) override;
    int32_t GetType() override { return m_Object->GetType(); }
    const char* GetTypeName() override { return GetArgumentTypeName(m_Object->GetType()); }
    // Both nil and undefined count as null for modules.
    bool IsNull() override { return m_Object->IsNil() || m_Object->IsUndefined(); }
    bool IsBoolean() override { return m_Object->IsBoolean(); }
    bool IsString() override { return m_Object->IsString(); }
    bool IsObject() override { return m_Object->IsObject(); }
    bool IsVector2D() override { return m_Object->IsVector2D(); }
    bool IsVector3D() override { return m_Object->IsVector3D(); }
    // Vector4D is tested by comparing the type code directly, while the other kinds use the
    // value's own predicates.
    bool IsVector4D() override { return m_Object->GetType() == ARGUMENT_VECTOR4D; }
    bool IsMatrix4x4() override { return m_Object->IsMatrix4x4(); }
    bool IsNumber() override { return m_Object->IsNumber(); }
    bool IsArray() override { return m_Object->IsArray(); }
    bool IsDictionary() override { return m_Object->IsMap(); }
    bool IsFunction() override { return m_Object->IsFunction(); }
    // The value's boolean conversion is reported as a status, so false comes back as VORTAN_FALSE,
    // not as an error.
    int32_t GetBoolean() override { return m_Object->ToBoolean() ? VORTAN_OK : VORTAN_FALSE; }
    int32_t GetString(const char** ppText, size_t* pLength) override;
    int32_t GetObject(IBaseObject** ppObject, IReflectedClass* pClass) override;
    int32_t GetVector2D(float* pX, float* pY) override;
    int32_t GetVector3D(float* pX, float* pY, float* pZ) override;
    int32_t GetVector4D(float*, float*, float*, float*) override { return VORTAN_NOT_SUPPORTED; }
    int32_t GetMatrix4x4(float* pMatrix) override;
    // All six numeric getters share Convert, so each one follows the same null and failure rules.
    int32_t GetInt32(int32_t* pValue) override { return Convert(pValue); }
    int32_t GetUInt32(uint32_t* pValue) override { return Convert(pValue); }
    int32_t GetInt64(int64_t* pValue) override { return Convert(pValue); }
    int32_t GetUInt64(uint64_t* pValue) override { return Convert(pValue); }
    int32_t GetFloat(float* pValue) override { return Convert(pValue); }
    int32_t GetDouble(double* pValue) override { return Convert(pValue); }
    int32_t GetFunction(IFunction** ppFunction) override;
    int32_t GetStream(IStream** ppStream) override;

private:
    template <class T> int32_t Convert(T* pValue)
    {
        // A null output is reported before any conversion is tried.
        if (!pValue)
            return VORTAN_NULL_ARGUMENT;
        // On a failed conversion, *pValue gets whatever ToNumber left there.
        return m_Object->ToNumber(*pValue) ? VORTAN_OK : VORTAN_FAILED;
    }
};

// This view is over the same value object as the generic wrapper. It is handed out only after
// IsArray holds.
class CArrayImpl final : public TCachedWrapper<CArrayImpl, IArray, CArgument, TRef<CArgument>>
{
public:
    explicit CArrayImpl(CArgument* pArray) : TCachedWrapper(pArray) {}

    int32_t QueryInterface(const GUID* pIid, void** ppOut) override;
    size_t GetSize() override { return Elements().GetCount(); }
    int32_t Get(size_t index, IArgument** ppValue) override;
    int32_t Clear() override;
    int32_t ClearAndReserve(size_t count) override;
    int32_t Append(IArgument* pValue) override;
    int32_t MoveTo(IArray* pDestination) override;

    // The static_cast is valid only for array values, which is what CArgumentImpl::QueryInterface
    // checks before it wraps one.
    CArgumentArray& Elements() const { return static_cast<CArgumentArray&>(*m_Object); }
};

// Like arrays, a dictionary view is handed out only after IsMap holds for the value.
class CDictionaryImpl final : public TCachedWrapper<CDictionaryImpl, IDictionary, CArgument, TRef<CArgument>>
{
public:
    explicit CDictionaryImpl(CArgument* pMap) : TCachedWrapper(pMap) {}

    int32_t QueryInterface(const GUID* pIid, void** ppOut) override;
    int32_t Clear() override;
    int32_t ClearAndReserve(size_t count) override;
    int32_t Remove(const char* key) override;
    int32_t Get(const char* key, IArgument** ppValue) override;
    int32_t Set(const char* key, IArgument* pValue) override;

private:
    // The static_cast relies on the value being a map, which the IsMap check in
    // CArgumentImpl::QueryInterface ensures.
    CArgumentMap& Entries() const { return static_cast<CArgumentMap&>(*m_Object); }
};

} // namespace Tessel3D::Modules
