#pragma once
// Callable values. A script closure is a prototype made callable: its free
// variables, the values of its default parameters (evaluated when the closure was
// made) and an optional bound environment that every call gets as this. A native
// closure is a C++ function with the name stack levels show for it.

#include "Objects/Collectable.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tessel3D::Squirrel
{

class CClass;
class CPrototype;
class CNativeCall;
class COuter;
class CTable;
class CWeakRef;

class CClosure : public SCollectable
{
public:
    // The closure holds a reference to the prototype; its free variables are not
    // set yet and its defaults are null. The caller owns one reference to the
    // closure. Null when the memory limit refuses it.
    static CClosure* New(CMachine& machine, CPrototype* pPrototype);
    static void Free(CMachine& machine, CClosure* pClosure);
    // A closure sharing the prototype, free variables and defaults, with
    // environment bound (bindenv). Null when the memory limit refuses it.
    CClosure* BindEnvironment(CMachine& machine, const SValue& environment) const;

    CPrototype& Prototype() const { return *m_pPrototype; }

    size_t OuterCount() const { return m_Outers.size(); }
    COuter& Outer(size_t index) const { return *m_Outers[index]; }
    // Null until the closure's maker set it.
    COuter* OuterOrNull(size_t index) const { return m_Outers[index]; }
    // Takes a reference to the outer.
    void SetOuter(size_t index, COuter* pOuter);

    const std::vector<SValue>& Defaults() const { return m_Defaults; }
    void SetDefault(CMachine& machine, size_t index, const SValue& value);

    // The environment every call receives as this, when one is bound.
    bool HasEnvironment() const { return m_bBound; }
    const SValue& Environment() const { return m_Environment; }
    void SetEnvironment(CMachine& machine, const SValue& environment);
    // A closure sharing the prototype, free variables, defaults and environment,
    // but not the owner; the caller owns one reference. Null when the memory limit
    // refuses it.
    CClosure* Copy(CMachine& machine) const;

    // The root table its global names are looked up in: the thread's root when the
    // closure was made, held weakly ("each function has a weak reference to a
    // specific root table"). Null when none was given or it died; the running
    // thread's root serves then.
    CTable* Root() const;
    // Takes a reference to the weak reference to the root (null: none).
    void SetRoot(CMachine& machine, CWeakRef* pRoot);
    // The same with the table; false when the memory limit refuses its weak reference.
    bool SetRootTable(CMachine& machine, CTable* pRoot);
    CWeakRef* RootReference() const { return m_pRoot; }

    // The class whose method the closure is: only compared, never read through
    // (a dying class marks its methods DISOWNED), and that class's base, which
    // base evaluates to.
    static const void* const DISOWNED;
    const void* Owner() const { return m_pOwner; }
    CClass* OwnerBase() const { return m_pOwnerBase; }
    void SetOwner(CMachine& machine, const void* pOwner, CClass* pOwnerBase);
    void Disown() { m_pOwner = DISOWNED; }

    // Drops the free variables, defaults and environment, keeping the prototype;
    // the collector breaks cycles among garbage with it.
    void ReleaseReferences(CMachine& machine);

private:
    CClosure(CMachine& machine, CPrototype* pPrototype) : SCollectable(machine, ETag::Closure), m_pPrototype(pPrototype)
    {
    }
    size_t ExtraBytes() const;

    CPrototype* m_pPrototype;
    std::vector<COuter*> m_Outers;
    std::vector<SValue> m_Defaults;
    SValue m_Environment;
    bool m_bBound = false;
    const void* m_pOwner = nullptr;
    CClass* m_pOwnerBase = nullptr; // holds a reference
    CWeakRef* m_pRoot = nullptr;    // holds a reference
};

enum class ENativeResult : uint8_t
{
    Result,   // Return was called
    NoResult, // the call gives null
    Error,    // an error was thrown
    Suspend,  // suspend: the thread stops here, its frames kept, until woken up
};

using NativeFunction = ENativeResult (*)(CNativeCall& call);

// Type bits of parameter masks and getinfos().typecheck, one per kind a value can have.
enum : uint32_t
{
    TYPE_BIT_NULL = 0x1,
    TYPE_BIT_INTEGER = 0x2,
    TYPE_BIT_FLOAT = 0x4,
    TYPE_BIT_BOOL = 0x8,
    TYPE_BIT_STRING = 0x10,
    TYPE_BIT_TABLE = 0x20,
    TYPE_BIT_ARRAY = 0x40,
    TYPE_BIT_USERDATA = 0x80,
    TYPE_BIT_CLOSURE = 0x100,
    TYPE_BIT_NATIVE_CLOSURE = 0x200,
    TYPE_BIT_GENERATOR = 0x400,
    TYPE_BIT_USERPOINTER = 0x800,
    TYPE_BIT_THREAD = 0x1000,
    TYPE_BIT_CLASS = 0x2000,
    TYPE_BIT_INSTANCE = 0x4000,
    TYPE_BIT_WEAKREF = 0x8000,
    TYPE_BITS_ANY = 0xFFFF,
};
uint32_t TypeBit(const SValue& value);

class CNativeClosure : public SCollectable
{
public:
    // Takes a reference to each free variable. Null when the memory limit refuses it.
    static CNativeClosure* New(CMachine& machine, NativeFunction pFunction, std::u16string name,
                               std::span<const SValue> freeVariables = {});
    static void Free(CMachine& machine, CNativeClosure* pClosure);

    NativeFunction Function() const { return m_pFunction; }
    const std::u16string& Name() const { return m_Name; }
    void SetName(std::u16string name) { m_Name = std::move(name); }
    std::span<const SValue> FreeVariables() const { return {m_pFreeVariables, m_FreeVariableCount}; }
    // Drops the free variables, leaving nulls; the collector breaks cycles among
    // garbage with it.
    void ReleaseReferences(CMachine& machine);

    // The manual's parameter policy: count > 0 is the exact number of arguments,
    // count < 0 the least number, 0 no check; this counts, free variables do not.
    // The mask holds one type set per argument from this on, in the API's letters
    // ("." any, "|" or, spaces ignored); MATCH_MASK takes the count from the mask.
    // False for a letter the mask language does not know.
    static constexpr int32_t MATCH_MASK = INT32_MIN;
    bool SetParamsCheck(int32_t count, std::string_view mask);
    int32_t ParamsCount() const { return m_ParamsCount; }
    const std::vector<uint32_t>& TypeMasks() const { return m_TypeMasks; }

private:
    CNativeClosure(CMachine& machine, NativeFunction pFunction, std::u16string name, SValue* pFreeVariables,
                   uint32_t freeVariableCount)
        : SCollectable(machine, ETag::NativeClosure), m_pFunction(pFunction), m_Name(std::move(name)),
          m_pFreeVariables(pFreeVariables), m_FreeVariableCount(freeVariableCount)
    {
    }

    NativeFunction m_pFunction;
    std::u16string m_Name;
    SValue* m_pFreeVariables; // stored right after the closure, in the same allocation
    uint32_t m_FreeVariableCount;
    int32_t m_ParamsCount = 0;
    std::vector<uint32_t> m_TypeMasks; // empty: types unchecked
};

} // namespace Tessel3D::Squirrel
