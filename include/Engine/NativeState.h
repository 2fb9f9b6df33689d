#pragma once
// The state of one call from a script into a native function: who calls, with
// which arguments and on which object, and where the result goes. Native functions
// read their arguments through the checked accessors below; a failed accessor has
// already set the error, so the function just returns false.

#include "Engine/Arguments.h"
#include "Engine/BaseObject.h"
#include "Engine/Reflection.h"

#include <cstddef>
#include <string_view>

namespace Tessel3D
{

class CResource;
class CScriptEnvironment;
class CScriptingHost;

class CNativeState
{
public:
    explicit CNativeState(CScriptingHost* pHost, CResource* pResource = nullptr, CBaseObject* pThis = nullptr)
        : m_pHost(pHost), m_pResource(pResource), m_pThis(pThis)
    {
    }
    CNativeState(const CNativeState&) = delete;
    CNativeState& operator=(const CNativeState&) = delete;

    // Argument accessors take a zero-based index. On a missing argument or one of
    // the wrong kind they fail with "Expected <type> for argument <index + 1>".
    bool GetBoolean(size_t index, bool& value);
    // Any numeric kind, converted like CArgument::ToNumber; the 8- and 16-bit forms
    // keep the low bits of the 32-bit conversion. Defined for the eight fixed widths.
    template <class T> bool GetInteger(size_t index, T& value);
    bool GetNumber(size_t index, float& value);
    bool GetNumber(size_t index, double& value);
    bool GetString(size_t index, std::string_view& text);
    // A vector value or an array of exactly two (three) numbers.
    bool GetVector2D(size_t index, Vector2D& value);
    bool GetVector3D(size_t index, Vector3D& value);
    bool GetMatrix4x4(size_t index, Matrix4x4& value);
    // An element or instance whose class IsA pClass (the class name is the type
    // word). With bAllowNull, null and undefined give a null object.
    bool GetObject(size_t index, const ReflectedClass* pClass, CBaseObject*& pObject, bool bAllowNull = false);
    // The same, also requiring the native type T.
    template <class T> bool GetObject(size_t index, const ReflectedClass* pClass, T*& pObject, bool bAllowNull = false)
    {
        CBaseObject* pBase = nullptr;
        if (!GetObject(index, pClass, pBase, bAllowNull))
            return false;
        pObject = dynamic_cast<T*>(pBase);
        return pObject || !pBase || FailArgument(index, ClassWord(pClass));
    }
    // Any element or instance.
    bool GetInstance(size_t index, CBaseObject*& pObject);
    bool GetFunction(size_t index, CFunction*& pFunction);
    // The stream of a "Stream" object; a closed one fails with "Stream closed".
    bool GetStream(size_t index, Stream*& pStream);
    // The receiver; none: "'this' is null"; not IsA pClass: "<class> expected for 'this'".
    bool GetThis(const ReflectedClass* pClass, CBaseObject*& pThis);
    template <class T> bool GetThis(const ReflectedClass* pClass, T*& pThis)
    {
        CBaseObject* pBase = nullptr;
        if (!GetThis(pClass, pBase))
            return false;
        pThis = dynamic_cast<T*>(pBase);
        return pThis || FailThisClass(pClass);
    }

    // Formats the error (printf rules), stores it as the last-error text, marks the
    // call failed and returns false.
    bool SetError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Marks the call failed with the last-error text as it stands (set by a nested
    // operation such as ConstructObject) and returns false.
    bool FailWithLastError()
    {
        m_bHasError = true;
        return false;
    }

    // Result producers beyond those of CArgumentArray: a stream wrapped in a new
    // object of the host's "Stream" class (null for no stream).
    void ReturnStream(Stream* pStream);

    size_t GetArgumentCount() const { return m_Arguments.GetCount(); }
    CArgument* GetArgument(size_t index) const { return m_Arguments.Get(index); }
    CBaseObject* GetThisObject() const { return m_pThis.Get(); }

    CScriptingHost* m_pHost;
    CResource* m_pResource; // the calling script's resource, or null
    // The calling script's environment, or null; set by the engine binding.
    CScriptEnvironment* m_pEnvironment = nullptr;
    CArgumentArray m_Arguments;
    CReturnValue m_RVal;
    bool m_bHasError = false;
    TWeakRef<CBaseObject> m_pThis;

private:
    // The type word of an object argument: its class name, "Object" for any class.
    static const char* ClassWord(const ReflectedClass* pClass) { return pClass ? pClass->GetName().c_str() : "Object"; }
    bool FailArgument(size_t index, const char* typeWord);
    bool FailThisClass(const ReflectedClass* pClass);
};

} // namespace Tessel3D
