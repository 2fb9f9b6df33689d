#include "Objects/Collector.h"

#include "Objects/Array.h"
#include "Objects/Class.h"
#include "Objects/Closure.h"
#include "Objects/Generator.h"
#include "Objects/Machine.h"
#include "Objects/Outer.h"
#include "Objects/Prototype.h"
#include "Objects/Table.h"
#include "Objects/Thread.h"
#include "Objects/WeakRef.h"

#include <vector>

namespace Tessel3D::Squirrel
{

namespace
{

constexpr uint32_t REACHABLE = UINT32_MAX;

// Calls action with the object as its own kind; false, without calling it, when the
// kind is not tracked. Every kind that holds references has its case here, and
// the per-kind functions below say what it references and how it lets go.
template <typename Action> bool WithTrackedKind(SObject& object, Action&& action)
{
    switch (object.m_Tag)
    {
    case ETag::Table:
        action(static_cast<CTable&>(object));
        return true;
    case ETag::Array:
        action(static_cast<CArray&>(object));
        return true;
    case ETag::Closure:
        action(static_cast<CClosure&>(object));
        return true;
    case ETag::NativeClosure:
        action(static_cast<CNativeClosure&>(object));
        return true;
    case ETag::Prototype:
        action(static_cast<CPrototype&>(object));
        return true;
    case ETag::Outer:
        action(static_cast<COuter&>(object));
        return true;
    case ETag::Generator:
        action(static_cast<CGenerator&>(object));
        return true;
    case ETag::Thread:
        action(static_cast<CThreadObject&>(object));
        return true;
    case ETag::Class:
        action(static_cast<CClass&>(object));
        return true;
    case ETag::Instance:
        action(static_cast<CInstance&>(object));
        return true;
    case ETag::String:  // holds no references
    case ETag::WeakRef: // its target is no reference
        return false;
    // Kinds whose objects are not built yet; each adds its case when it is.
    case ETag::UserData:
        return false;
    case ETag::Null: // values without an object
    case ETag::Bool:
    case ETag::Integer:
    case ETag::Float:
    case ETag::UserPointer:
        return false;
    }
    return false;
}

// The counted references each kind holds. A weak reference is not one.
template <typename Visit> void VisitValue(const SValue& value, Visit& visit)
{
    if (value.IsCounted())
        visit(*value.m_pObject);
}

template <typename Visit> void VisitChildren(const CTable& table, Visit& visit)
{
    for (const CTable::SEntry& entry : table.Entries())
    {
        VisitValue(entry.m_Key, visit);
        VisitValue(entry.m_Value, visit);
    }
    if (CTable* pDelegate = table.Delegate())
        visit(*pDelegate);
}

template <typename Visit> void VisitChildren(const CArray& array, Visit& visit)
{
    for (size_t index = 0; index < array.Size(); ++index)
        VisitValue(array.At(index), visit);
}

template <typename Visit> void VisitChildren(const CClosure& closure, Visit& visit)
{
    visit(closure.Prototype());
    for (size_t index = 0; index < closure.OuterCount(); ++index)
        if (COuter* pOuter = closure.OuterOrNull(index))
            visit(*pOuter);
    for (const SValue& value : closure.Defaults())
        VisitValue(value, visit);
    VisitValue(closure.Environment(), visit);
    if (CClass* pOwnerBase = closure.OwnerBase())
        visit(*pOwnerBase);
}

template <typename Visit> void VisitChildren(const CClass& cls, Visit& visit)
{
    for (size_t index = 0; index < cls.MemberCount(); ++index)
    {
        const SMember& member = cls.Member(index);
        VisitValue(member.m_Key, visit);
        VisitValue(member.m_Value, visit);
        VisitValue(member.m_Attributes, visit);
    }
    VisitValue(cls.Attributes(), visit);
    // The collector writes only its own count into the objects it visits.
    visit(const_cast<CTable&>(cls.MemberIndex()));
    if (CClass* pBase = cls.Base())
        visit(*pBase);
}

template <typename Visit> void VisitChildren(const CInstance& instance, Visit& visit)
{
    visit(instance.Class());
    for (uint32_t field = 0; field < instance.FieldCount(); ++field)
        VisitValue(instance.Field(field), visit);
}

template <typename Visit> void VisitChildren(const CNativeClosure& closure, Visit& visit)
{
    for (const SValue& value : closure.FreeVariables())
        VisitValue(value, visit);
}

template <typename Visit> void VisitChildren(const CPrototype& prototype, Visit& visit)
{
    for (const SValue& literal : prototype.m_Literals)
        VisitValue(literal, visit);
    for (CPrototype* pFunction : prototype.m_Functions)
        visit(*pFunction);
}

// An open outer reads a slot of a stack whose owner counts the value; only a closed
// one holds a reference.
template <typename Visit> void VisitChildren(const COuter& outer, Visit& visit)
{
    VisitValue(outer.ClosedValue(), visit);
}

template <typename Visit> void VisitChildren(const CGenerator& generator, Visit& visit)
{
    visit(generator.Closure());
    for (const SValue& value : generator.m_Registers)
        VisitValue(value, visit);
    for (COuter* pOuter : generator.m_Outers.Outers())
        visit(*pOuter);
}

template <typename Visit> void VisitChildren(const CThreadObject& thread, Visit& visit)
{
    VisitValue(thread.Function(), visit);
    const CThread& state = thread.State();
    for (const SValue& value : state.m_Stack)
        VisitValue(value, visit);
    for (const SFrame& frame : state.m_Frames)
    {
        visit(*frame.m_pCallee);
        if (frame.m_pGenerator)
            visit(*frame.m_pGenerator);
    }
    for (COuter* pOuter : state.m_OpenOuters.Outers())
        visit(*pOuter);
    if (CTable* pRoot = state.RootTable())
        visit(*pRoot);
    if (CTable* pConstants = state.ConstTable())
        visit(*pConstants);
    VisitValue(state.LastError(), visit);
    VisitValue(state.m_SuspendValue, visit);
    VisitValue(state.ErrorHandler(), visit);
    VisitValue(state.DebugHook(), visit);
}

// What is in use reaches further than the counted references: a live closure
// reads the value of an open outer, so that value is in use too.
template <typename Kind, typename Visit> void VisitReachable(const Kind& object, Visit& visit)
{
    VisitChildren(object, visit);
}

template <typename Visit> void VisitReachable(const COuter& outer, Visit& visit)
{
    VisitValue(outer.CurrentValue(), visit);
}

// Before anything lets go: free variables open on a garbage generator's or
// thread's stack close with their values, so a live closure sharing one still
// reads what it read before, and garbage ones drop their values with the rest.
template <typename Kind> void CloseFreeVariables(CMachine&, Kind&) {}

void CloseFreeVariables(CMachine& machine, CGenerator& generator)
{
    generator.Kill(machine);
}

void CloseFreeVariables(CMachine& machine, CThreadObject& thread)
{
    thread.State().m_OpenOuters.CloseFrom(machine, 0);
}

bool IsScriptVisible(const SObject& object)
{
    return object.m_Tag != ETag::Prototype && object.m_Tag != ETag::Outer;
}

template <typename Action> void ForEachTracked(CMachine& machine, Action&& action)
{
    STrackLinks& head = machine.TrackedObjects();
    for (STrackLinks* pLinks = head.m_pNext; pLinks != &head; pLinks = pLinks->m_pNext)
        action(*static_cast<SCollectable*>(pLinks));
}

// The tracked objects no reference from outside reaches.
std::vector<SCollectable*> FindGarbage(CMachine& machine)
{
    ForEachTracked(machine, [](SCollectable& object) { object.m_GcReferences = object.m_RefCount; });
    auto subtract = [](SObject& child)
    { WithTrackedKind(child, [](SCollectable& tracked) { --tracked.m_GcReferences; }); };
    ForEachTracked(machine, [&](SCollectable& object)
                   { WithTrackedKind(object, [&](auto& kind) { VisitChildren(kind, subtract); }); });

    // What is referenced from outside, and everything it reaches, is in use.
    std::vector<SCollectable*> pending;
    auto reach = [&](SObject& child)
    {
        WithTrackedKind(child,
                        [&](SCollectable& tracked)
                        {
                            if (tracked.m_GcReferences != REACHABLE)
                            {
                                tracked.m_GcReferences = REACHABLE;
                                pending.push_back(&tracked);
                            }
                        });
    };
    ForEachTracked(machine,
                   [&](SCollectable& object)
                   {
                       if (object.m_GcReferences == 0 || object.m_GcReferences == REACHABLE)
                           return;
                       object.m_GcReferences = REACHABLE;
                       pending.push_back(&object);
                       while (!pending.empty())
                       {
                           SCollectable* pNext = pending.back();
                           pending.pop_back();
                           WithTrackedKind(*pNext, [&](auto& kind) { VisitReachable(kind, reach); });
                       }
                   });

    std::vector<SCollectable*> garbage;
    ForEachTracked(machine,
                   [&](SCollectable& object)
                   {
                       if (object.m_GcReferences != REACHABLE)
                           garbage.push_back(&object);
                   });
    return garbage;
}

} // namespace

size_t CollectCycles(CMachine& machine)
{
    std::vector<SCollectable*> garbage = FindGarbage(machine);
    // The references taken here keep every garbage object whole while the others
    // let go of it; dropping them at the end frees each one exactly once.
    size_t visible = 0;
    for (SCollectable* pObject : garbage)
    {
        ++pObject->m_RefCount;
        visible += IsScriptVisible(*pObject) ? 1 : 0;
    }
    // Breaking the cycles: each garbage object drops the references that can lead
    // back to it, keeping what it needs to stay consistent until it is freed (a
    // closure its prototype, a generator its closure, a thread its frames).
    // No weak reference can reach an object being taken apart.
    for (SCollectable* pObject : garbage)
    {
        if (CWeakRef* pWeakRef = machine.FindWeakRef(pObject))
        {
            pWeakRef->Clear();
            machine.ForgetWeakRef(pObject);
        }
    }
    for (SCollectable* pObject : garbage)
        WithTrackedKind(*pObject, [&](auto& kind) { CloseFreeVariables(machine, kind); });
    for (SCollectable* pObject : garbage)
        WithTrackedKind(*pObject, [&](auto& kind) { kind.ReleaseReferences(machine); });
    for (SCollectable* pObject : garbage)
        machine.Release(pObject);
    return visible;
}

CArray* ResurrectUnreachable(CMachine& machine, bool& bOutOfMemory)
{
    bOutOfMemory = false;
    std::vector<SCollectable*> garbage = FindGarbage(machine);
    std::erase_if(garbage, [](const SCollectable* pObject) { return !IsScriptVisible(*pObject); });
    if (garbage.empty())
        return nullptr;
    CArray* pArray = CArray::New(machine, 0);
    for (size_t index = 0; pArray && index < garbage.size(); ++index)
    {
        if (!pArray->Append(machine, MakeValue(garbage[index])))
        {
            machine.Release(pArray);
            pArray = nullptr;
        }
    }
    bOutOfMemory = pArray == nullptr;
    return pArray;
}

} // namespace Tessel3D::Squirrel
