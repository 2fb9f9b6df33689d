// The class operations of the interpreter: declaring classes and members,
// instanceof, clone with _cloned, and foreach over classes and instances.

#include "Objects/Array.h"
#include "Objects/Class.h"
#include "Objects/Machine.h"
#include "Objects/Table.h"
#include "Objects/ThreadState.h"
#include "Objects/WeakRef.h"
#include "VM/Metamethods.h"
#include "VM/Operations.h"

namespace Tessel3D::Squirrel
{

namespace
{

// Calls the new object's _cloned(original); on failure the copy is dropped.
bool AfterClone(CThread& thread, const SValue& original, SValue& copy)
{
    // Held so the original stays alive while _cloned runs script.
    CHeldValue heldOriginal(thread.Machine(), original);
    SValue ignored;
    // _cloned runs with the copy as this and the original as its only argument.
    EMetaCall call = TryMetamethod(thread, copy, EMetamethod::Cloned, {&*heldOriginal, 1}, ignored);
    thread.Machine().Release(ignored);
    // An absent _cloned counts as success.
    if (call != EMetaCall::Failed)
        return true;
    // On failure the copy is released and result left null.
    thread.Machine().Release(copy);
    copy = SValue();
    return false;
}

} // namespace

// Turns a SetMember outcome into true, or a raised error; OutOfMemory falls through to the final
// message.
bool RaiseMemberResult(CThread& thread, EMemberResult result)
{
    switch (result)
    {
    case EMemberResult::Done:
        return true;
    case EMemberResult::Locked:
        return thread.ThrowText(u"cannot add new members to a class that has instances");
    case EMemberResult::NullKey:
        return thread.ThrowText(u"null cannot be used as a key");
    case EMemberResult::OutOfMemory:
        break;
    }
    return thread.ThrowText(u"out of memory");
}

bool CloneValue(CThread& thread, const SValue& value, SValue& result)
{
    CMachine& machine = thread.Machine();
    SObject* pCopy = nullptr;
    switch (value.m_Tag)
    {
    case ETag::Table:
        pCopy = static_cast<const CTable*>(value.m_pObject)->Clone(machine);
        break;
    case ETag::Instance:
        pCopy = static_cast<const CInstance*>(value.m_pObject)->Clone(machine);
        break;
    case ETag::Array:
        pCopy = static_cast<const CArray*>(value.m_pObject)->Clone(machine);
        break;
    // Values of other types are shared, with one more reference.
    default:
        result = value;
        AddRef(result);
        return true;
    }
    if (!pCopy)
        return thread.ThrowText(u"out of memory");
    result = MakeValue(pCopy);
    // Arrays get no _cloned call.
    return value.m_Tag == ETag::Array || AfterClone(thread, value, result);
}

bool IsInstanceOf(const SValue& value, const SValue& cls)
{
    // Mismatched types give false without raising.
    if (value.m_Tag != ETag::Instance || cls.m_Tag != ETag::Class)
        return false;
    return static_cast<const CInstance*>(value.m_pObject)->IsInstanceOf(*static_cast<const CClass*>(cls.m_pObject));
}

bool NewClass(CThread& thread, const SValue* pBase, const SValue& attributes, SValue& result)
{
    CMachine& machine = thread.Machine();
    // A missing base is allowed; anything else must be a class.
    if (pBase && pBase->m_Tag != ETag::Class)
        return thread.ThrowText(u"the base of a class must be a class");
    CClass* pBaseClass = pBase ? static_cast<CClass*>(pBase->m_pObject) : nullptr;
    CClass* pClass = CClass::New(machine, pBaseClass);
    if (!pClass)
        return thread.ThrowText(u"out of memory");
    pClass->SetAttributes(machine, attributes);
    result = MakeValue(pClass);
    // _inherited is looked up among the base's members only.
    int32_t inherited = pBaseClass ? pBaseClass->MetamethodMember(EMetamethod::Inherited) : CClass::NO_MEMBER;
    if (inherited == CClass::NO_MEMBER)
        return true;
    // The base learns of its new derived class; what it returns does not matter.
    SValue ignored;
    // Called with the new class as this and its attributes as the one argument.
    bool bDone = CallMetamethod(thread, pBaseClass->Member(size_t(inherited)).m_Value, result,
                                {&pClass->Attributes(), 1}, ignored);
    machine.Release(ignored);
    if (!bDone)
    {
        // On failure the new class is released and result left null.
        machine.Release(result);
        result = SValue();
    }
    return bDone;
}

bool NewMember(CThread& thread, const SValue& cls, const SValue& key, const SValue& value, const SValue& attributes,
               bool bStatic, bool bUseMetamethod)
{
    CClass& target = *static_cast<CClass*>(cls.m_pObject);
    // With bUseMetamethod false the member is set directly even when _newmember exists.
    int32_t hook = bUseMetamethod ? target.MetamethodMember(EMetamethod::NewMember) : CClass::NO_MEMBER;
    if (hook != CClass::NO_MEMBER)
    {
        // _newmember takes the member's place.
        const SValue arguments[] = {key, value, attributes, SValue::FromBool(bStatic)};
        SValue ignored;
        bool bDone = CallMetamethod(thread, target.Member(size_t(hook)).m_Value, cls, arguments, ignored);
        thread.Machine().Release(ignored);
        return bDone;
    }
    // Checked only on the direct path; _newmember receives a null key unchecked.
    if (key.IsNull())
        return thread.ThrowText(u"null cannot be used as a key");
    return RaiseMemberResult(thread, target.SetMember(thread.Machine(), key, value, attributes, bStatic, true));
}

bool IterateMembers(CThread& thread, const SValue& container, SValue& state, SValue& key, SValue& value, bool& bFailed)
{
    bFailed = false;
    CMachine& machine = thread.Machine();
    // Only instances consult _nexti; classes always walk their members.
    if (container.m_Tag == ETag::Instance)
    {
        SValue method;
        if (FindMetamethod(machine, container, EMetamethod::NextI, method))
        {
            CHeldValue heldContainer(machine, container);
            // _nexti(previous key, null at first) gives the next key, null at the end.
            SValue next;
            if (!CallMetamethod(thread, method, *heldContainer, {&state, 1}, next))
                return !(bFailed = true);
            if (next.IsNull())
                return false;
            // The value is read through GetSlot, so the instance's usual lookup applies.
            if (!GetSlot(thread, *heldContainer, next, value))
            {
                machine.Release(next);
                return !(bFailed = true);
            }
            key = next;
            // key takes next's reference and state a second one.
            AddRef(next);
            state = next;
            return true;
        }
    }
    const CInstance* pInstance =
        container.m_Tag == ETag::Instance ? static_cast<const CInstance*>(container.m_pObject) : nullptr;
    const CClass& cls = pInstance ? pInstance->Class() : *static_cast<const CClass*>(container.m_pObject);
    // Without _nexti, state is the member index, null before the first step.
    int64_t position = state.IsNull() ? 0 : state.m_Integer;
    if (uint64_t(position) >= cls.MemberCount())
        return false;
    const SMember& member = cls.Member(size_t(position));
    key = member.m_Key;
    AddRef(key);
    // Field members of an instance read the instance's own field; methods, statics and class
    // iteration read the class's value.
    value = FetchedValue(member.m_Kind == EMemberKind::Field && pInstance ? pInstance->Field(member.m_Field)
                                                                          : member.m_Value);
    AddRef(value);
    state = SValue::FromInteger(position + 1);
    return true;
}

} // namespace Tessel3D::Squirrel
