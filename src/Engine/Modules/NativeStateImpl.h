/*
 * Adapts one engine CNativeState to the INativeState interface that a native module callback
 * receives. Argument getters forward to the state's typed readers, and a result is written into
 * the state's return list through SetResult, which accepts only the first result. AddRef and
 * Release only move a counter, so reference counting never frees this object. Its lifetime is the
 * stack frame of the callback. Copying is disabled, so every module call works on the one object
 * that wraps the state.
 */
#pragma once
// A script call as a native module sees it (INativeState). It lives on the stack
// for the duration of one callback; Release never deletes it.

#include "Modules/ModuleWrapper.h"

#include "Engine/NativeState.h"

namespace Tessel3D::Modules
{

using Interfaces::IArgument;
using Interfaces::IBaseObject;
using Interfaces::IFunction;
using Interfaces::IReflectedClass;
using Interfaces::IStream;

class CNativeStateImpl final : public Interfaces::INativeState
{
public:
    // Strings are handed out for the first arguments only.
    static constexpr size_t MAX_STRING_ARGUMENTS = 64;

    explicit CNativeStateImpl(CNativeState& state) : m_State(state) {}
    CNativeStateImpl(const CNativeStateImpl&) = delete;
    CNativeStateImpl& operator=(const CNativeStateImpl&) = delete;
    ~CNativeStateImpl() = default;

    int32_t QueryInterface(const GUID* pIid, void** ppOut) override;
    // The count starts at 1 and only tracks balance. Nothing is freed when it reaches zero.
    uint32_t AddRef() override { return ++m_Count; }
    // Release stops at zero instead of wrapping, so an extra Release returns 0 and leaves the
    // count at 0.
    uint32_t Release() override { return m_Count > 0 ? --m_Count : 0; }

    // The format index is 2 and the variadic arguments start at 3 because the implicit this
    // pointer counts as argument 1.
    __attribute__((format(printf, 2, 3))) bool SetError(const char* format, ...) override;
    int32_t GetArgument(size_t index, IArgument** ppValue) override;
    bool GetBoolean(size_t index, bool* pValue) override;
    // All four integer getters share one template, so each width goes to the overload of
    // m_State.GetInteger that matches its type.
    bool GetInt32(size_t index, int32_t* pValue) override { return GetIntegerInto(index, pValue); }
    bool GetUInt32(size_t index, uint32_t* pValue) override { return GetIntegerInto(index, pValue); }
    bool GetInt64(size_t index, int64_t* pValue) override { return GetIntegerInto(index, pValue); }
    bool GetUInt64(size_t index, uint64_t* pValue) override { return GetIntegerInto(index, pValue); }
    // Float and double go to the state's GetNumber overloads, not to the integer readers.
    bool GetFloat(size_t index, float* pValue) override { return GetNumberInto(index, pValue); }
    bool GetDouble(size_t index, double* pValue) override { return GetNumberInto(index, pValue); }
    const char* GetString(size_t index, size_t* pLength) override;
    bool GetVector2D(size_t index, float* pX, float* pY) override;
    bool GetVector3D(size_t index, float* pX, float* pY, float* pZ) override;
    bool GetVector4D(size_t, float*, float*, float*, float*) override { return false; }
    bool GetMatrix4x4(size_t index, float* pMatrix) override;
    bool GetObject(IReflectedClass* pClass, size_t index, bool bAllowNull, IBaseObject** ppObject) override;
    bool GetInstance(size_t index, IBaseObject** ppObject) override;
    bool GetFunction(size_t index, IFunction** ppFunction) override;
    bool GetReserved(size_t, void** ppOut) override;
    bool GetThis(IBaseObject** ppThis, IReflectedClass* pClass) override;
    int32_t GetThisObject(IBaseObject** ppThis, IReflectedClass* pClass) override;
    int32_t Return(IArgument* pValue) override;
    int32_t ReturnNull() override;
    int32_t ReturnUndefined() override;
    int32_t ReturnBoolean(bool value) override;
    int32_t ReturnString(const char* text, size_t length) override;
    int32_t ReturnString(const char* text) override;
    int32_t ReturnInt32(int32_t value) override;
    int32_t ReturnUInt32(uint32_t value) override;
    int32_t ReturnInt64(int64_t value) override;
    int32_t ReturnUInt64(uint64_t value) override;
    int32_t ReturnFloat(float value) override;
    int32_t ReturnDouble(double value) override;
    int32_t ReturnVector2D(float x, float y) override;
    int32_t ReturnVector3D(float x, float y, float z) override;
    int32_t ReturnVector4D(float, float, float, float) override { return VORTAN_NOT_SUPPORTED; }
    int32_t ReturnMatrix4x4(const float* pMatrix) override;
    int32_t ReturnObject(IBaseObject* pObject) override;
    int32_t ReturnStream(IStream* pStream) override;

private:
    template <class T> bool GetIntegerInto(size_t index, T* pValue)
    {
        // A null output pointer makes the call fail before the state is read, and the target is
        // written only through the state's reader.
        return pValue && m_State.GetInteger(index, *pValue);
    }
    template <class T> bool GetNumberInto(size_t index, T* pValue)
    {
        // The rule is the same as for integers: a null pointer gives false, and otherwise the
        // state's GetNumber decides success.
        return pValue && m_State.GetNumber(index, *pValue);
    }
    // Sets the result unless one is set already.
    template <class F> int32_t SetResult(F append)
    {
        // A non-empty return list means a result was already set. For example, a second Return
        // call after ReturnInt32 sees a count of 1 and gets VORTAN_WRONG_STATE, and the first
        // value stays.
        if (m_State.m_RVal.GetCount() > 0)
            return VORTAN_WRONG_STATE;
        // The callback appends directly into the state's return list, so the value becomes the
        // call's result with no intermediate copy held here.
        append(m_State.m_RVal);
        return VORTAN_OK;
    }

    // This is a reference, not ownership: the wrapped CNativeState must outlive this object.
    CNativeState& m_State;
    // The count begins at 1, which stands for the caller's reference to the stack object.
    uint32_t m_Count = 1;
};

} // namespace Tessel3D::Modules
