#pragma once
// Calls reflected native functions the way an engine binding does: the arguments
// become dynamic values in a CNativeState, the function is invoked, and the test
// sees the first result or the last-error text.

#include "Engine/NativeState.h"
#include "Engine/ScriptingHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SCallResult
{
    bool m_bOk = false;
    Tessel3D::TRef<Tessel3D::CArgument> m_pValue; // the first result, or null
    std::string m_Error;                          // the last-error text after a failure

    bool HasValue() const { return static_cast<bool>(m_pValue); }
    bool IsNull() const { return m_pValue && m_pValue->IsNil(); }
    template <class T> T Number() const
    {
        T number{};
        EXPECT_TRUE(m_pValue && m_pValue->IsNumber() && m_pValue->ToNumber(number));
        return number;
    }
    int32_t Integer() const { return Number<int32_t>(); }
    float Float() const { return Number<float>(); }
    bool Boolean() const { return m_pValue && m_pValue->IsBoolean() && m_pValue->ToBoolean(); }
    std::string String() const
    {
        std::string_view text;
        EXPECT_TRUE(m_pValue && m_pValue->IsString() && m_pValue->ToString(text));
        return std::string(text);
    }
    Tessel3D::Vector2D Vector2() const
    {
        Tessel3D::Vector2D vector;
        EXPECT_TRUE(m_pValue && m_pValue->IsVector2D() && m_pValue->ToVector2D(vector));
        return vector;
    }
    Tessel3D::Vector3D Vector3() const
    {
        Tessel3D::Vector3D vector;
        EXPECT_TRUE(m_pValue && m_pValue->IsVector3D() && m_pValue->ToVector3D(vector));
        return vector;
    }
    // The returned object, with a reference of the caller's own.
    Tessel3D::TRef<Tessel3D::CBaseObject> Object() const
    {
        EXPECT_TRUE(m_pValue && m_pValue->IsObject());
        return Tessel3D::TRef<Tessel3D::CBaseObject>(m_pValue && m_pValue->IsObject() ? m_pValue->ToObject() : nullptr);
    }
};

// C++ values as the dynamic values a binding would make of them.
inline Tessel3D::TRef<Tessel3D::CArgument> MakeArgument(Tessel3D::TRef<Tessel3D::CArgument> value)
{
    return value;
}
inline Tessel3D::TRef<Tessel3D::CArgument> MakeArgument(int value)
{
    return Tessel3D::MakeRef<Tessel3D::CArgumentInteger>(value);
}
inline Tessel3D::TRef<Tessel3D::CArgument> MakeArgument(int64_t value)
{
    return Tessel3D::MakeRef<Tessel3D::CArgumentLongInteger>(value);
}
inline Tessel3D::TRef<Tessel3D::CArgument> MakeArgument(double value)
{
    return Tessel3D::MakeRef<Tessel3D::CArgumentDouble>(value);
}
inline Tessel3D::TRef<Tessel3D::CArgument> MakeArgument(bool value)
{
    return Tessel3D::MakeRef<Tessel3D::CArgumentBoolean>(value);
}
inline Tessel3D::TRef<Tessel3D::CArgument> MakeArgument(const char* text)
{
    return Tessel3D::MakeRef<Tessel3D::CArgumentString>(text);
}
inline Tessel3D::TRef<Tessel3D::CArgument> MakeArgument(const Tessel3D::Vector2D& value)
{
    return Tessel3D::MakeRef<Tessel3D::CArgumentVector2D>(value);
}
inline Tessel3D::TRef<Tessel3D::CArgument> MakeArgument(const Tessel3D::Vector3D& value)
{
    return Tessel3D::MakeRef<Tessel3D::CArgumentVector3D>(value);
}
inline Tessel3D::TRef<Tessel3D::CArgument> MakeArgument(const Tessel3D::Matrix4x4& value)
{
    return Tessel3D::MakeRef<Tessel3D::CArgumentMatrix4x4>(value);
}
inline Tessel3D::TRef<Tessel3D::CArgument> MakeArgument(Tessel3D::CBaseObject* pObject)
{
    return pObject ? Tessel3D::TRef<Tessel3D::CArgument>::Adopt(pObject->CreateArgument())
                   : Tessel3D::MakeRef<Tessel3D::CArgument>(Tessel3D::ARGUMENT_NIL);
}
inline Tessel3D::TRef<Tessel3D::CArgument> MakeArgument(const Tessel3D::TRef<Tessel3D::CBaseObject>& pObject)
{
    return MakeArgument(pObject.Get());
}
inline Tessel3D::TRef<Tessel3D::CArgument> MakeArgument(std::nullptr_t)
{
    return Tessel3D::MakeRef<Tessel3D::CArgument>(Tessel3D::ARGUMENT_NIL);
}

// Invokes the function with this and the arguments, checking that the result flag
// and the error flag agree as every binding does.
inline SCallResult CallWithArguments(Tessel3D::CScriptingHost& host, const Tessel3D::ScriptFunction& function,
                                     Tessel3D::CBaseObject* pThis,
                                     const std::vector<Tessel3D::TRef<Tessel3D::CArgument>>& arguments)
{
    Tessel3D::CNativeState state(&host, nullptr, pThis);
    for (const Tessel3D::TRef<Tessel3D::CArgument>& argument : arguments)
        state.m_Arguments.Append(argument);
    SCallResult result;
    result.m_bOk = function.Invoke(state, static_cast<int>(state.GetArgumentCount()), function.m_pUserData);
    EXPECT_NE(result.m_bOk, state.m_bHasError) << function.m_Name;
    if (result.m_bOk)
        result.m_pValue = Tessel3D::TRef<Tessel3D::CArgument>(state.m_RVal.GetResult());
    else
        result.m_Error = Tessel3D::GetLastErrorText();
    return result;
}

template <class... Args>
SCallResult CallFunction(Tessel3D::CScriptingHost& host, const Tessel3D::ScriptFunction& function,
                         Tessel3D::CBaseObject* pThis, Args&&... args)
{
    return CallWithArguments(host, function, pThis, {MakeArgument(std::forward<Args>(args))...});
}

// The class of that name in the namespace, or null.
inline Tessel3D::ReflectedClass* FindClass(const Tessel3D::ReflectedNamespace& scope, std::string_view name)
{
    for (const auto& pClass : scope.GetClasses())
    {
        if (pClass->GetName() == name)
            return pClass.get();
    }
    return nullptr;
}

// The function named `name` of `owner`: a class of the root, else a namespace of the
// root; the root itself when owner is empty. Fails the test when there is none.
inline const Tessel3D::ScriptFunction& FindNative(Tessel3D::CScriptingHost& host, std::string_view owner,
                                                  std::string_view name)
{
    static const Tessel3D::ScriptFunction missing;
    const Tessel3D::FunctionList* pFunctions = &host.GetRoot().GetFunctions();
    if (Tessel3D::ReflectedClass* pClass = FindClass(host.GetRoot(), owner))
        pFunctions = &pClass->GetFunctions();
    else if (!owner.empty())
    {
        Tessel3D::ReflectedNamespace* pNamespace = host.GetRoot().FindNamespace(owner);
        if (!pNamespace)
        {
            ADD_FAILURE() << "no class or namespace " << owner;
            return missing;
        }
        pFunctions = &pNamespace->GetFunctions();
    }
    for (const auto& pFunction : *pFunctions)
    {
        if (pFunction->m_Name == name)
            return *pFunction;
    }
    ADD_FAILURE() << "no function " << owner << "." << name;
    return missing;
}

template <class... Args>
SCallResult CallNative(Tessel3D::CScriptingHost& host, std::string_view owner, std::string_view name,
                       Tessel3D::CBaseObject* pThis, Args&&... args)
{
    return CallFunction(host, FindNative(host, owner, name), pThis, std::forward<Args>(args)...);
}

// A new instance made by the class's constructor (null after a failure).
template <class... Args>
Tessel3D::TRef<Tessel3D::CBaseObject> Construct(Tessel3D::CScriptingHost& host, std::string_view className,
                                                Args&&... args)
{
    Tessel3D::ReflectedClass* pClass = FindClass(host.GetRoot(), className);
    EXPECT_TRUE(pClass) << className;
    if (!pClass)
        return nullptr;
    SCallResult result = CallFunction(host, pClass->GetConstructor(), nullptr, std::forward<Args>(args)...);
    EXPECT_TRUE(result.m_bOk) << result.m_Error;
    return result.m_bOk ? result.Object() : nullptr;
}

// Reads (or writes) a property of an object through its getter (setter).
inline SCallResult GetProperty(Tessel3D::CScriptingHost& host, Tessel3D::CBaseObject* pObject, std::string_view name)
{
    Tessel3D::ReflectedProperty* pProperty = pObject->GetClass()->FindProperty(name);
    EXPECT_TRUE(pProperty) << name;
    return pProperty ? CallFunction(host, pProperty->m_Getter, pObject) : SCallResult{};
}
template <class T>
SCallResult SetProperty(Tessel3D::CScriptingHost& host, Tessel3D::CBaseObject* pObject, std::string_view name,
                        T&& value)
{
    Tessel3D::ReflectedProperty* pProperty = pObject->GetClass()->FindProperty(name);
    EXPECT_TRUE(pProperty) << name;
    return pProperty ? CallFunction(host, pProperty->m_Setter, pObject, std::forward<T>(value)) : SCallResult{};
}

// A "Stream" object over the stream, as the file functions hand one to scripts.
inline Tessel3D::TRef<Tessel3D::CBaseObject> MakeStreamObject(Tessel3D::CScriptingHost& host, Tessel3D::Stream* pStream)
{
    Tessel3D::CNativeState state(&host);
    state.ReturnStream(pStream);
    return Tessel3D::TRef<Tessel3D::CBaseObject>(state.m_RVal.GetResult()->ToObject());
}

// A "Stream" object over a growable memory stream holding the bytes.
inline Tessel3D::TRef<Tessel3D::CBaseObject> MakeStreamObject(Tessel3D::CScriptingHost& host,
                                                              std::string_view bytes = {})
{
    auto pStream = Tessel3D::MakeRef<Tessel3D::CUnlimitedStream>();
    pStream->Write(bytes.data(), bytes.size());
    pStream->Seek(0, Tessel3D::SEEK_ORIGIN_START);
    return MakeStreamObject(host, pStream.Get());
}
