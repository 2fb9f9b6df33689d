/*
 * Creates, copies and frees script and native closures, and turns native parameter masks into
 * type-bit sets. A script closure's outer and default slots are sized from its prototype and
 * charged against the memory limit apart from the object; ExtraBytes lets Free give the same
 * amount back. Ownership by a class is an opaque pointer plus a counted reference to that class's
 * base. The root table is held through a counted weak reference. A native closure keeps its free
 * variables in the same allocation, right after the object.
 */
#include "Objects/Closure.h"

#include "Objects/Class.h"
#include "Objects/Machine.h"
#include "Objects/Outer.h"
#include "Objects/Prototype.h"
#include "Objects/Table.h"
#include "Objects/WeakRef.h"

#include <new>
#include <utility>

namespace Tessel3D::Squirrel
{

CClosure* CClosure::New(CMachine& machine, CPrototype* pPrototype)
{
    // Example: a prototype with 2 outers and 3 defaults charges 2*sizeof(COuter*) +
    // 3*sizeof(SValue). ExtraBytes recomputes this from the vector sizes, so Free gives back
    // exactly this amount.
    size_t extraBytes = pPrototype->m_Outers.size() * sizeof(COuter*) + pPrototype->m_DefaultCount * sizeof(SValue);
    if (!machine.Memory().Take(extraBytes))
        return nullptr;
    void* pMemory = machine.Memory().Allocate(sizeof(CClosure));
    if (!pMemory)
    {
        machine.Memory().Give(extraBytes);
        return nullptr;
    }
    ++pPrototype->m_RefCount;
    CClosure* pClosure = new (pMemory) CClosure(machine, pPrototype);
    // Outers start null; Copy and ReleaseReferences skip the null ones.
    pClosure->m_Outers.resize(pPrototype->m_Outers.size(), nullptr);
    pClosure->m_Defaults.resize(pPrototype->m_DefaultCount);
    return pClosure;
}

namespace
{
// Only this object's address is used. It is a non-null pointer that differs from every class, so
// Owner() can tell "no owner" (null), DISOWNED and a real class apart.
const char DISOWNED_MARK = 0;
} // namespace

const void* const CClosure::DISOWNED = &DISOWNED_MARK;

CClosure* CClosure::Copy(CMachine& machine) const
{
    CClosure* pCopy = New(machine, m_pPrototype);
    if (!pCopy)
        return nullptr;
    // Null outers are skipped because SetOuter dereferences its argument to count the reference.
    for (size_t index = 0; index < m_Outers.size(); ++index)
        if (m_Outers[index])
            pCopy->SetOuter(index, m_Outers[index]);
    for (size_t index = 0; index < m_Defaults.size(); ++index)
        pCopy->SetDefault(machine, index, m_Defaults[index]);
    // The environment is copied only when bound, so HasEnvironment agrees between the two. The
    // owner is not copied, and the copy starts unowned.
    if (m_bBound)
        pCopy->SetEnvironment(machine, m_Environment);
    pCopy->SetRoot(machine, m_pRoot);
    return pCopy;
}

void CClosure::SetOwner(CMachine& machine, const void* pOwner, CClass* pOwnerBase)
{
    // The new base is referenced before the old one is released, so passing the same base again
    // cannot free it in between.
    if (pOwnerBase)
        ++pOwnerBase->m_RefCount;
    if (m_pOwnerBase)
        machine.Release(m_pOwnerBase);
    m_pOwner = pOwner;
    m_pOwnerBase = pOwnerBase;
}

void CClosure::Free(CMachine& machine, CClosure* pClosure)
{
    if (pClosure->m_pOwnerBase)
        machine.Release(pClosure->m_pOwnerBase);
    if (pClosure->m_pRoot)
        machine.Release(pClosure->m_pRoot);
    // ExtraBytes reads only the vector sizes, and ReleaseReferences leaves those unchanged, so the
    // order of these steps does not affect the amount given back.
    machine.Memory().Give(pClosure->ExtraBytes());
    machine.Release(pClosure->m_pPrototype);
    pClosure->ReleaseReferences(machine);
    pClosure->~CClosure();
    machine.Memory().Free(pClosure, sizeof(CClosure));
}

void CClosure::ReleaseReferences(CMachine& machine)
{
    // Each entry is exchanged for null, so a second call releases nothing twice.
    for (COuter*& pOuter : m_Outers)
        if (COuter* pReleased = std::exchange(pOuter, nullptr))
            machine.Release(pReleased);
    for (SValue& value : m_Defaults)
        machine.Release(std::exchange(value, SValue()));
    machine.Release(std::exchange(m_Environment, SValue()));
}

CClosure* CClosure::BindEnvironment(CMachine& machine, const SValue& environment) const
{
    CClosure* pCopy = Copy(machine);
    if (!pCopy)
        return nullptr;
    pCopy->SetEnvironment(machine, environment);
    // A bound method still reaches its class's base, but belongs to no class.
    if (m_pOwner)
        pCopy->SetOwner(machine, DISOWNED, m_pOwnerBase);
    return pCopy;
}

CTable* CClosure::Root() const
{
    // A dead target, or one that is not a table, gives null.
    SValue root = m_pRoot ? m_pRoot->Target() : SValue();
    return root.m_Tag == ETag::Table ? static_cast<CTable*>(root.m_pObject) : nullptr;
}

void CClosure::SetRoot(CMachine& machine, CWeakRef* pRoot)
{
    if (pRoot)
        ++pRoot->m_RefCount;
    if (m_pRoot)
        machine.Release(m_pRoot);
    m_pRoot = pRoot;
}

bool CClosure::SetRootTable(CMachine& machine, CTable* pRoot)
{
    // Same root, nothing is allocated. Passing null while the root is unset or dead also returns
    // true and keeps the current reference.
    if (Root() == pRoot)
        return true;
    CWeakRef* pReference = CWeakRef::Of(machine, pRoot);
    if (!pReference)
        return false;
    SetRoot(machine, pReference);
    // SetRoot took its own reference, so the one handed back by Of is dropped here.
    machine.Release(pReference);
    return true;
}

void CClosure::SetOuter(size_t index, COuter* pOuter)
{
    // pOuter must not be null; it is dereferenced to count the reference.
    ++pOuter->m_RefCount;
    m_Outers[index] = pOuter;
}

void CClosure::SetDefault(CMachine& machine, size_t index, const SValue& value)
{
    machine.Assign(m_Defaults[index], value);
}

void CClosure::SetEnvironment(CMachine& machine, const SValue& environment)
{
    machine.Assign(m_Environment, environment);
    // Binding marks the closure bound even when environment is null.
    m_bBound = true;
}

size_t CClosure::ExtraBytes() const
{
    return m_Outers.size() * sizeof(COuter*) + m_Defaults.size() * sizeof(SValue);
}

uint32_t TypeBit(const SValue& value)
{
    switch (value.m_Tag)
    {
    case ETag::Null:
        return TYPE_BIT_NULL;
    case ETag::Integer:
        return TYPE_BIT_INTEGER;
    case ETag::Float:
        return TYPE_BIT_FLOAT;
    case ETag::Bool:
        return TYPE_BIT_BOOL;
    case ETag::String:
        return TYPE_BIT_STRING;
    case ETag::Table:
        return TYPE_BIT_TABLE;
    case ETag::Array:
        return TYPE_BIT_ARRAY;
    case ETag::UserData:
        return TYPE_BIT_USERDATA;
    case ETag::Closure:
        return TYPE_BIT_CLOSURE;
    case ETag::NativeClosure:
        return TYPE_BIT_NATIVE_CLOSURE;
    case ETag::Generator:
        return TYPE_BIT_GENERATOR;
    case ETag::UserPointer:
        return TYPE_BIT_USERPOINTER;
    case ETag::Thread:
        return TYPE_BIT_THREAD;
    case ETag::Class:
        return TYPE_BIT_CLASS;
    case ETag::Instance:
        return TYPE_BIT_INSTANCE;
    case ETag::WeakRef:
        return TYPE_BIT_WEAKREF;
    case ETag::Prototype:
    case ETag::Outer:
        break;
    }
    // Prototypes and outers are internal kinds without a bit. Their 0 matches no mask.
    return 0;
}

namespace
{

// 'n' and 'c' each cover two kinds and '.' covers all of them. A weak reference has no letter, so
// only '.' accepts one. Unknown letters give 0, which SetParamsCheck rejects.
uint32_t LetterBits(char letter)
{
    switch (letter)
    {
    case 'o':
        return TYPE_BIT_NULL;
    case 'i':
        return TYPE_BIT_INTEGER;
    case 'f':
        return TYPE_BIT_FLOAT;
    case 'n':
        return TYPE_BIT_INTEGER | TYPE_BIT_FLOAT;
    case 's':
        return TYPE_BIT_STRING;
    case 't':
        return TYPE_BIT_TABLE;
    case 'a':
        return TYPE_BIT_ARRAY;
    case 'u':
        return TYPE_BIT_USERDATA;
    case 'c':
        return TYPE_BIT_CLOSURE | TYPE_BIT_NATIVE_CLOSURE;
    case 'g':
        return TYPE_BIT_GENERATOR;
    case 'p':
        return TYPE_BIT_USERPOINTER;
    case 'v':
        return TYPE_BIT_THREAD;
    case 'x':
        return TYPE_BIT_INSTANCE;
    case 'y':
        return TYPE_BIT_CLASS;
    case 'b':
        return TYPE_BIT_BOOL;
    case '.':
        return TYPE_BITS_ANY;
    default:
        return 0;
    }
}

} // namespace

CNativeClosure* CNativeClosure::New(CMachine& machine, NativeFunction pFunction, std::u16string name,
                                    std::span<const SValue> freeVariables)
{
    size_t size = sizeof(CNativeClosure) + freeVariables.size() * sizeof(SValue);
    void* pMemory = machine.Memory().Allocate(size);
    if (!pMemory)
        return nullptr;
    // The free variables sit right after the object. Each is constructed with its own reference
    // before the closure itself is constructed.
    auto* pFreeVariables = reinterpret_cast<SValue*>(static_cast<char*>(pMemory) + sizeof(CNativeClosure));
    for (size_t i = 0; i < freeVariables.size(); ++i)
    {
        AddRef(freeVariables[i]);
        new (&pFreeVariables[i]) SValue(freeVariables[i]);
    }
    return new (pMemory)
        CNativeClosure(machine, pFunction, std::move(name), pFreeVariables, uint32_t(freeVariables.size()));
}

void CNativeClosure::Free(CMachine& machine, CNativeClosure* pClosure)
{
    // The size is computed before the destructor runs, because it reads m_FreeVariableCount.
    size_t size = sizeof(CNativeClosure) + pClosure->m_FreeVariableCount * sizeof(SValue);
    pClosure->ReleaseReferences(machine);
    pClosure->~CNativeClosure();
    machine.Memory().Free(pClosure, size);
}

void CNativeClosure::ReleaseReferences(CMachine& machine)
{
    for (uint32_t index = 0; index < m_FreeVariableCount; ++index)
        machine.Release(std::exchange(m_pFreeVariables[index], SValue()));
}

bool CNativeClosure::SetParamsCheck(int32_t count, std::string_view mask)
{
    // Each letter starts a new argument set unless it follows '|', which ORs it into the previous
    // one. Example: "n|s ." gives {INTEGER|FLOAT|STRING, ANY}.
    std::vector<uint32_t> masks;
    bool bJoinNext = false;
    for (char letter : mask)
    {
        if (letter == ' ')
            continue;
        if (letter == '|')
        {
            // '|' must follow a letter, so "|s" and "s||i" fail.
            if (masks.empty() || bJoinNext)
                return false;
            bJoinNext = true;
            continue;
        }
        uint32_t bits = LetterBits(letter);
        if (bits == 0)
            return false;
        if (bJoinNext)
            masks.back() |= bits;
        else
            masks.push_back(bits);
        bJoinNext = false;
    }
    // A trailing '|' fails. On every failure, the count and masks set earlier stay as they were.
    if (bJoinNext)
        return false;
    // An explicit count is kept as given, even when it differs from the number of masks.
    m_ParamsCount = count == MATCH_MASK ? int32_t(masks.size()) : count;
    m_TypeMasks = std::move(masks);
    return true;
}

} // namespace Tessel3D::Squirrel
