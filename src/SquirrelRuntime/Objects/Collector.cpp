#include "Objects/Collector.h"

#include "Objects/Array.h"
#include "Objects/Closure.h"
#include "Objects/Machine.h"
#include "Objects/Prototype.h"
#include "Objects/Table.h"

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
    case ETag::String: // holds no references
        return false;
    // Kinds whose objects are not built yet; each adds its case when it is.
    case ETag::Generator:
    case ETag::Thread:
    case ETag::Class:
    case ETag::Instance:
    case ETag::WeakRef:
    case ETag::UserData:
    case ETag::Outer:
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

// Breaking the cycles: a garbage object drops the references that can lead back
// to it. What is left keeps the object consistent until its count reaches zero.
template <typename Kind> void ReleaseChildren(CMachine& machine, Kind& object)
{
    object.ReleaseReferences(machine);
}

// A closure keeps its prototype: a prototype leads back only through its
// literals, which it drops itself when it is garbage too.
void ReleaseChildren(CMachine&, CClosure&) {}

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
                           WithTrackedKind(*pNext, [&](auto& kind) { VisitChildren(kind, reach); });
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
    for (SCollectable* pObject : garbage)
        WithTrackedKind(*pObject, [&](auto& kind) { ReleaseChildren(machine, kind); });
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
