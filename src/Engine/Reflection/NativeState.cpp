/*
 * Implements the argument readers and error helpers that native callbacks use on a CNativeState.
 * Each getter reads the argument at a zero-based index, checks its kind, writes the out value and
 * returns true. On a mismatch it records "Expected ... for argument n" with a one-based n through
 * SetError, which also sets the state's error flag and returns false, so callers can return the
 * result directly. The vector readers also accept plain arrays of numbers of the right length.
 * GetThis checks the bound 'this' object against a class, and ReturnStream wraps a native stream
 * in a script Stream object.
 */
#include "Engine/NativeState.h"
#include "Builtins/ScriptStream.h"
#include "Engine/ScriptingHost.h"

namespace Tessel3D
{

namespace
{

// The numbers of an array of exactly `count` numeric values.
bool ReadNumberArray(const CArgument& argument, float* pNumbers, size_t count)
{
    if (!argument.IsArray())
        return false;
    const auto& array = static_cast<const CArgumentArray&>(argument);
    // An array of the wrong length fails, e.g. three numbers offered for a Vector2D.
    if (array.GetCount() != count)
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        // Each element is checked before it is converted, so a non-number fails the whole read;
        // elements written before it stay in pNumbers.
        if (!array.Get(i)->IsNumber())
            return false;
        array.Get(i)->ToNumber(pNumbers[i]);
    }
    return true;
}

} // namespace

bool CNativeState::FailArgument(size_t index, const char* typeWord)
{
    // index + 1 makes the message one-based, so index 0 reports "argument 1".
    return SetError("Expected %s for argument %d", typeWord, static_cast<int>(index + 1));
}

bool CNativeState::FailThisClass(const ReflectedClass* pClass)
{
    return SetError("%s expected for 'this'", ClassWord(pClass));
}

bool CNativeState::SetError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    SetLastErrorTextV(format, args);
    va_end(args);
    // Sets the flag as well as the text so the caller can tell an error was raised. Returning
    // false lets every failing getter end with "return SetError(...)".
    m_bHasError = true;
    return false;
}

bool CNativeState::GetBoolean(size_t index, bool& value)
{
    CArgument* pArgument = GetArgument(index);
    if (!pArgument || !pArgument->IsBoolean())
        return FailArgument(index, "boolean");
    value = pArgument->ToBoolean();
    return true;
}

template <class T> bool CNativeState::GetInteger(size_t index, T& value)
{
    CArgument* pArgument = GetArgument(index);
    if (!pArgument || !pArgument->IsNumber())
        return FailArgument(index, "integer");
    // Types narrower than 32 bits are read through an int32_t and then cast, e.g. 300 read into a
    // uint8_t becomes 44.
    if constexpr (sizeof(T) < sizeof(int32_t))
    {
        int32_t wide = 0;
        pArgument->ToNumber(wide);
        value = static_cast<T>(wide);
    }
    else
    {
        pArgument->ToNumber(value);
    }
    return true;
}

// The template body lives only in this file, so each integer width callers use is instantiated
// here.
template bool CNativeState::GetInteger(size_t, int8_t&);
template bool CNativeState::GetInteger(size_t, uint8_t&);
template bool CNativeState::GetInteger(size_t, int16_t&);
template bool CNativeState::GetInteger(size_t, uint16_t&);
template bool CNativeState::GetInteger(size_t, int32_t&);
template bool CNativeState::GetInteger(size_t, uint32_t&);
template bool CNativeState::GetInteger(size_t, int64_t&);
template bool CNativeState::GetInteger(size_t, uint64_t&);

bool CNativeState::GetNumber(size_t index, float& value)
{
    CArgument* pArgument = GetArgument(index);
    if (!pArgument || !pArgument->IsNumber())
        return FailArgument(index, "number");
    return pArgument->ToNumber(value);
}

bool CNativeState::GetNumber(size_t index, double& value)
{
    CArgument* pArgument = GetArgument(index);
    if (!pArgument || !pArgument->IsNumber())
        return FailArgument(index, "number");
    return pArgument->ToNumber(value);
}

bool CNativeState::GetString(size_t index, std::string_view& text)
{
    CArgument* pArgument = GetArgument(index);
    if (!pArgument || !pArgument->IsString())
        return FailArgument(index, "string");
    return pArgument->ToString(text);
}

bool CNativeState::GetVector2D(size_t index, Vector2D& value)
{
    CArgument* pArgument = GetArgument(index);
    // A native Vector2D argument is taken directly; otherwise a two-element array of numbers is
    // accepted.
    if (pArgument && pArgument->IsVector2D())
        return pArgument->ToVector2D(value);
    float numbers[2];
    if (!pArgument || !ReadNumberArray(*pArgument, numbers, 2))
        return FailArgument(index, "Vector2D");
    value = {numbers[0], numbers[1]};
    return true;
}

bool CNativeState::GetVector3D(size_t index, Vector3D& value)
{
    CArgument* pArgument = GetArgument(index);
    // Same rule as GetVector2D, with a three-element number array.
    if (pArgument && pArgument->IsVector3D())
        return pArgument->ToVector3D(value);
    float numbers[3];
    if (!pArgument || !ReadNumberArray(*pArgument, numbers, 3))
        return FailArgument(index, "Vector3D");
    value = {numbers[0], numbers[1], numbers[2]};
    return true;
}

bool CNativeState::GetMatrix4x4(size_t index, Matrix4x4& value)
{
    CArgument* pArgument = GetArgument(index);
    if (!pArgument || !pArgument->IsMatrix4x4())
        return FailArgument(index, "Matrix4x4");
    return pArgument->ToMatrix4x4(value);
}

bool CNativeState::GetObject(size_t index, const ReflectedClass* pClass, CBaseObject*& pObject, bool bAllowNull)
{
    CArgument* pArgument = GetArgument(index);
    CBaseObject* pFound = pArgument && pArgument->IsObject() ? pArgument->ToObject() : nullptr;
    // With bAllowNull, an object argument holding null, or a nil or undefined argument, yields a
    // null pObject and succeeds. A missing argument still fails.
    if (bAllowNull && pArgument && !pFound && (pArgument->IsObject() || pArgument->IsNil() || pArgument->IsUndefined()))
    {
        pObject = nullptr;
        return true;
    }
    // A null pClass accepts any non-null object; otherwise the object's class must be pClass or
    // derive from it.
    bool bMatches = pFound && (!pClass || (pFound->GetClass() && pFound->GetClass()->IsA(pClass)));
    if (!bMatches)
        return FailArgument(index, ClassWord(pClass));
    pObject = pFound;
    return true;
}

bool CNativeState::GetInstance(size_t index, CBaseObject*& pObject)
{
    CArgument* pArgument = GetArgument(index);
    CBaseObject* pFound = pArgument && pArgument->IsObject() ? pArgument->ToObject() : nullptr;
    if (!pFound)
        return FailArgument(index, "Instance");
    pObject = pFound;
    return true;
}

bool CNativeState::GetFunction(size_t index, CFunction*& pFunction)
{
    CArgument* pArgument = GetArgument(index);
    CFunction* pFound = pArgument && pArgument->IsFunction() ? pArgument->ToFunction() : nullptr;
    if (!pFound)
        return FailArgument(index, "Function");
    pFunction = pFound;
    return true;
}

bool CNativeState::GetStream(size_t index, Stream*& pStream)
{
    CScriptStream* pScriptStream;
    if (!GetObject(index, m_pHost->GetWellKnownClass(EWellKnownClass::Stream), pScriptStream))
        return false;
    // A Stream object whose native stream is gone is reported as closed rather than as a type
    // mismatch.
    if (!pScriptStream->GetStream())
        return SetError("Stream closed");
    pStream = pScriptStream->GetStream();
    return true;
}

bool CNativeState::GetThis(const ReflectedClass* pClass, CBaseObject*& pThis)
{
    CBaseObject* pObject = m_pThis.Get();
    if (!pObject)
        return SetError("'this' is null");
    // Same class test as GetObject, but a failure names 'this' instead of an argument number.
    if (pClass && !(pObject->GetClass() && pObject->GetClass()->IsA(pClass)))
        return FailThisClass(pClass);
    pThis = pObject;
    return true;
}

void CNativeState::ReturnStream(Stream* pStream)
{
    // A null stream is returned to the script as null instead of a Stream object with nothing
    // behind it.
    if (!pStream)
        return m_RVal.AppendNull();
    auto pScriptStream = MakeRef<CScriptStream>(m_pHost->GetWellKnownClass(EWellKnownClass::Stream), pStream);
    m_RVal.AppendObject(pScriptStream.Get());
}

} // namespace Tessel3D
