#pragma once
// The reflected object model that every script language sees: namespaces holding
// functions, properties, classes and child namespaces; classes with a parent,
// special functions, methods, properties and one data slot per script engine.
// A native function is written once against CNativeState and reached from every
// engine through ScriptFunction::Invoke. Names compare exactly (case-sensitive);
// nothing checks for duplicates, so a name registered twice is kept twice.

#include "Engine/Arguments.h"

#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Interfaces
{
struct INativeState;
}

namespace Tessel3D
{

class CNativeState;

// The native side of a reflected function: the call state, the number of script
// arguments and the user data given at registration. Returns false after SetError.
using NativeCallback = bool (*)(CNativeState& state, int argumentCount, void* pUserData);
// A native module's callback: the same call seen through the module interface.
using ModuleCallback = bool (*)(Interfaces::INativeState* pState, int argumentCount, void* pUserData);

// What a reflected function calls: server code or a module's callback. Converts
// from either kind of pointer, and from nullptr for none.
struct ScriptCallback
{
    ScriptCallback(std::nullptr_t = nullptr) {}
    ScriptCallback(NativeCallback callback) : m_pNative(callback) {}
    ScriptCallback(ModuleCallback callback) : m_pModule(callback) {}

    explicit operator bool() const { return m_pNative || m_pModule; }

    NativeCallback m_pNative = nullptr;
    ModuleCallback m_pModule = nullptr;
};

// Process-wide text of the last failed native call (scripting runs on one thread);
// cut to MAX_LAST_ERROR_UNITS UTF-16 code units.
constexpr size_t MAX_LAST_ERROR_UNITS = 1023;
void SetLastErrorText(const char* format, ...) __attribute__((format(printf, 1, 2)));
void SetLastErrorTextV(const char* format, va_list args);
const std::string& GetLastErrorText();

// Arguments a mask requires: its letters before the first '|', '*' or the end, not
// counting 't' (the receiver of a method takes no argument position).
int GetRequiredArgumentCount(std::string_view mask);

// The native side of each engine's call thunk: calls the CFunction given as user
// data with the call's arguments ("Function call failed" when it fails). Engines
// use it to hand native callables to scripts as plain script functions.
bool CallFunctionThunk(CNativeState& state, int argumentCount, void* pFunction);

class ScriptFunction
{
public:
    ScriptFunction() = default;
    ScriptFunction(std::string_view name, std::string_view mask, ScriptCallback callback, void* pUserData,
                   int32_t obsolete = 0)
        : m_Obsolete(obsolete), m_Name(name), m_Mask(mask), m_pNativeCallback(callback.m_pNative),
          m_pModuleCallback(callback.m_pModule), m_pUserData(pUserData)
    {
    }

    // The function has a callback (a class is "set" in a special function then).
    bool IsSet() const { return m_pNativeCallback || m_pModuleCallback; }

    // Every script call into the server comes through here.
    bool Invoke(CNativeState& state, int argumentCount, void* pUserData) const
    {
        if (m_pNativeCallback) [[likely]]
            return m_pNativeCallback(state, argumentCount, pUserData);
        return InvokeModuleCallback(state, argumentCount, pUserData);
    }

    int32_t m_Obsolete = 0; // non-zero: documented as obsolete
    std::string m_Name;
    std::string m_Mask;
    NativeCallback m_pNativeCallback = nullptr;
    ModuleCallback m_pModuleCallback = nullptr;
    void* m_pUserData = nullptr;

private:
    // Calls the module callback through the module interface; without one the
    // call fails with "Cannot call <name>".
    bool InvokeModuleCallback(CNativeState& state, int argumentCount, void* pUserData) const;
};

// A value read (and optionally written) through native functions. The getter takes
// no argument; the setter takes the new value as its only argument. Both receive
// the property's user data.
class ReflectedProperty
{
public:
    bool IsReadOnly() const { return !m_Setter.IsSet(); }

    int32_t m_Obsolete = 0;
    ScriptFunction m_Getter; // mask "t" on a class, empty on a namespace
    ScriptFunction m_Setter; // unset: read-only
    std::string m_Name;
    uint8_t m_ValueKind = ARGUMENT_NIL; // an EArgumentType, for documentation
    void* m_pUserData = nullptr;
};

using FunctionList = std::vector<std::unique_ptr<ScriptFunction>>;
using PropertyList = std::vector<std::unique_ptr<ReflectedProperty>>;

// Visits each function of the list and both accessors of each property.
template <class F> void VisitFunctionRecords(const FunctionList& functions, const PropertyList& properties, F& visit)
{
    for (const auto& pFunction : functions)
        visit(*pFunction);
    for (const auto& pProperty : properties)
    {
        visit(pProperty->m_Getter);
        visit(pProperty->m_Setter);
    }
}

// Releases an engine's per-class data; called with a pointer to the stored handle.
using EngineDataRelease = void (*)(void** ppHandle);

class ReflectedClass
{
public:
    static constexpr size_t MAX_ENGINE_SLOTS = 16;

    ReflectedClass(std::string_view name, ReflectedClass* pParent);
    ReflectedClass(const ReflectedClass&) = delete;
    ReflectedClass& operator=(const ReflectedClass&) = delete;
    ~ReflectedClass();

    const std::string& GetName() const { return m_Name; }
    ReflectedClass* GetParent() const { return m_pParent; }

    // An engine's own representation of the class, keyed by the engine identifier.
    void* GetEngineData(uint32_t engineId) const;
    // Stores or replaces the engine's data; false when every slot is taken.
    bool SetEngineData(uint32_t engineId, void* pHandle, EngineDataRelease release);
    // Calls each slot's release function and empties the slots.
    void ClearEngineData();

    void SetConstructor(std::string_view mask, ScriptCallback callback, void* pUserData);
    void SetClone(ScriptCallback callback, void* pUserData);
    void SetMove(ScriptCallback callback, void* pUserData);
    void SetToString(ScriptCallback callback, void* pUserData);
    const ScriptFunction& GetConstructor() const { return m_Constructor; }
    const ScriptFunction& GetClone() const { return m_Clone; }
    const ScriptFunction& GetMove() const { return m_Move; }
    const ScriptFunction& GetToString() const { return m_ToString; }

    ScriptFunction& AddFunction(std::string_view name, std::string_view mask, ScriptCallback callback, void* pUserData,
                                int32_t obsolete = 0);
    // Getter and setter take the object as this (mask "t"); setter may be null.
    ReflectedProperty& AddProperty(void* pUserData, std::string_view name, uint8_t valueKind, ScriptCallback getter,
                                   ScriptCallback setter);
    const FunctionList& GetFunctions() const { return m_Functions; }
    const PropertyList& GetProperties() const { return m_Properties; }

    // Searches this class, then each ancestor; none: "Property %s not found.".
    ReflectedProperty* FindProperty(std::string_view name) const;
    // True for the class itself and for every ancestor.
    bool IsA(const ReflectedClass* pOther) const;

    // Visits every function record of the class: the special functions, the
    // methods and the property accessors.
    template <class F> void VisitFunctionRecords(F&& visit)
    {
        for (ScriptFunction* pSpecial : {&m_Constructor, &m_Clone, &m_Move, &m_ToString})
            visit(*pSpecial);
        Tessel3D::VisitFunctionRecords(m_Functions, m_Properties, visit);
    }

    // Releases the engine data and clears the members.
    void Clear();
    // Unsets the special functions and frees the methods and properties.
    void ClearMembers();

private:
    struct SEngineSlot
    {
        uint32_t m_EngineId;
        EngineDataRelease m_Release;
        void* m_pHandle;
    };

    std::string m_Name;
    ReflectedClass* m_pParent;
    size_t m_EngineSlotCount = 0;
    std::array<SEngineSlot, MAX_ENGINE_SLOTS> m_EngineSlots{};
    ScriptFunction m_Constructor;
    ScriptFunction m_Clone;
    ScriptFunction m_Move;
    ScriptFunction m_ToString;
    FunctionList m_Functions;
    PropertyList m_Properties;
};

// Classes a namespace remembers by name when they are added: the engines convert
// instances of the root's vector and matrix classes to plain values and back.
enum class EWellKnownClass
{
    Stream,
    Matrix4x4,
    Vec2,
    Vec3,
};
constexpr size_t WELL_KNOWN_CLASS_COUNT = 4;

class ReflectedNamespace
{
public:
    explicit ReflectedNamespace(std::string_view name) : m_Name(name) {}
    ReflectedNamespace(const ReflectedNamespace&) = delete;
    ReflectedNamespace& operator=(const ReflectedNamespace&) = delete;
    ~ReflectedNamespace() { Clear(); }

    const std::string& GetName() const { return m_Name; }
    // A second name the engines expose the namespace under; empty for none.
    const std::string& GetAlias() const { return m_Alias; }
    void SetAlias(std::string_view alias) { m_Alias = alias; }

    // None: "Namespace %s not found.".
    ReflectedNamespace* FindNamespace(std::string_view name) const;
    // The existing child of that name, else a new one.
    ReflectedNamespace& AddNamespace(std::string_view name);
    ScriptFunction& AddFunction(std::string_view name, std::string_view mask, ScriptCallback callback, void* pUserData,
                                int32_t obsolete = 0);
    // Getter and setter take no this (empty mask); setter may be null.
    ReflectedProperty& AddProperty(void* pUserData, std::string_view name, uint8_t valueKind, ScriptCallback getter,
                                   ScriptCallback setter);
    // A class named "Stream", "Matrix4x4", "Vec2" or "Vec3" also fills that
    // well-known slot (a later class of the same name takes it over).
    ReflectedClass& AddClass(std::string_view name, ReflectedClass* pParent = nullptr);
    // None: "Property %s not found.".
    ReflectedProperty* FindProperty(std::string_view name) const;

    ReflectedClass* GetWellKnownClass(EWellKnownClass which) const
    {
        return m_WellKnownClasses[static_cast<size_t>(which)];
    }

    const FunctionList& GetFunctions() const { return m_Functions; }
    const PropertyList& GetProperties() const { return m_Properties; }
    const std::vector<std::unique_ptr<ReflectedClass>>& GetClasses() const { return m_Classes; }
    const std::vector<std::unique_ptr<ReflectedNamespace>>& GetNamespaces() const { return m_Namespaces; }

    // Visits the classes of this namespace in order, then those of each child,
    // depth first; stops at the first visit that answers false and answers false.
    template <class F> bool VisitClasses(F&& visit) const
    {
        for (const auto& pClass : m_Classes)
        {
            if (!visit(*pClass))
                return false;
        }
        for (const auto& pChild : m_Namespaces)
        {
            if (!pChild->VisitClasses(visit))
                return false;
        }
        return true;
    }

    // Visits every function record below: the functions and property accessors of
    // this namespace, of its classes and of each child, depth first.
    template <class F> void VisitFunctionRecords(F&& visit)
    {
        Tessel3D::VisitFunctionRecords(m_Functions, m_Properties, visit);
        for (const auto& pClass : m_Classes)
            pClass->VisitFunctionRecords(visit);
        for (const auto& pChild : m_Namespaces)
            pChild->VisitFunctionRecords(visit);
    }

    // Frees everything below, clearing each class first (which releases its engine data).
    void Clear();

private:
    ReflectedNamespace* FindChild(std::string_view name) const;

    std::string m_Name;
    std::string m_Alias;
    FunctionList m_Functions;
    PropertyList m_Properties;
    std::vector<std::unique_ptr<ReflectedClass>> m_Classes;
    std::vector<std::unique_ptr<ReflectedNamespace>> m_Namespaces;
    std::array<ReflectedClass*, WELL_KNOWN_CLASS_COUNT> m_WellKnownClasses{};
};

} // namespace Tessel3D
