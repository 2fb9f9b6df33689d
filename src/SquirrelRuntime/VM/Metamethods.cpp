/*
 * Looks up metamethods, through a table's delegate chain or an instance's class, and calls them
 * with a nesting bound counted per C++ thread. TryMetamethod combines lookup and call and answers
 * Absent, Done or Failed, so each caller can pick its own fallback. CHeldValue keeps a value
 * referenced across such calls.
 */
#include "VM/Metamethods.h"

#include "Objects/Class.h"
#include "Objects/Machine.h"
#include "Objects/String.h"
#include "Objects/Table.h"
#include "Objects/ThreadState.h"
#include "VM/Limits.h"

namespace Tessel3D::Squirrel
{

namespace
{

// Metamethods call back into scripts from C++; their nesting is bounded so a
// metamethod that triggers itself fails instead of exhausting the C++ stack.
thread_local size_t t_MetamethodNesting = 0;

bool FindInDelegates(CMachine& machine, const CTable& table, EMetamethod metamethod, SValue& method)
{
    // With no delegate there is nothing to search, because the table's own slots are never
    // consulted.
    if (!table.Delegate())
        return false;
    // Short names are interned: when the name was never made, no table has the slot.
    CString* pName = machine.InternSet().Find(MetamethodName(metamethod));
    if (!pName)
        return false;
    // The search starts at the delegate, not the table, and the nearest delegate that defines the
    // name wins.
    for (const CTable* pTable = table.Delegate(); pTable; pTable = pTable->Delegate())
    {
        if (const SValue* pSlot = pTable->Get(MakeValue(pName)))
        {
            // No reference is taken; the raw value is copied out.
            method = *pSlot;
            return true;
        }
    }
    return false;
}

} // namespace

CHeldValue::CHeldValue(CMachine& machine, const SValue& value) : m_Machine(machine), m_Value(value)
{
    // The reference taken here is released by the destructor.
    AddRef(m_Value);
}

CHeldValue::~CHeldValue()
{
    m_Machine.Release(m_Value);
}

void CHeldValue::Set(const SValue& value)
{
    // Machine's Assign replaces the held value; per the header, the old one is released.
    m_Machine.Assign(m_Value, value);
}

bool FindMetamethod(CMachine& machine, const SValue& object, EMetamethod metamethod, SValue& method)
{
    switch (object.m_Tag)
    {
    case ETag::Table:
        return FindInDelegates(machine, *static_cast<const CTable*>(object.m_pObject), metamethod, method);
    case ETag::Instance:
    {
        const CClass& cls = static_cast<const CInstance*>(object.m_pObject)->Class();
        // Instances search only their class's metamethod members; table delegates play no part.
        int32_t member = cls.MetamethodMember(metamethod);
        if (member == CClass::NO_MEMBER)
            return false;
        method = cls.Member(size_t(member)).m_Value;
        return true;
    }
    default:
        return false;
    }
}

bool CallMetamethod(CThread& thread, const SValue& method, const SValue& self, std::span<const SValue> arguments,
                    SValue& result)
{
    // The count is shared by every CThread run on this C++ thread. A metamethod that triggers
    // itself fails at depth 200 with native stack overflow.
    if (t_MetamethodNesting >= MAX_NATIVE_NESTING)
        return thread.ThrowText(u"native stack overflow");
    ++t_MetamethodNesting;
    bool bDone = thread.Call(method, self, arguments, result);
    // The count is lowered after failure too, so an error leaves no extra depth behind.
    --t_MetamethodNesting;
    return bDone;
}

EMetaCall TryMetamethod(CThread& thread, const SValue& object, EMetamethod metamethod,
                        std::span<const SValue> arguments, SValue& result)
{
    SValue method;
    if (!FindMetamethod(thread.Machine(), object, metamethod, method))
        return EMetaCall::Absent;
    return CallMetamethod(thread, method, object, arguments, result) ? EMetaCall::Done : EMetaCall::Failed;
}

bool ThrewNull(const CThread& thread)
{
    // This reads the thread's last error, so it only has meaning right after a failed call.
    return thread.LastError().IsNull();
}

} // namespace Tessel3D::Squirrel
