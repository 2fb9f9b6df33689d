/*
 * Implements delegates, weak references, instance creation, class attributes, and member access
 * that skips metamethods. Class and instance containers both resolve keys through the class's
 * member list, and an unknown member throws the index error. GetAttributes, RawGetMember and
 * SetAttributes' previous value hand back a reference the caller owns. TableDelegate, ClassOf,
 * BaseOf and WeakRefTarget return values without taking one.
 */
#include "VM/ObjectModel.h"

#include "Objects/Class.h"
#include "Objects/Machine.h"
#include "Objects/Table.h"
#include "Objects/ThreadState.h"
#include "Objects/WeakRef.h"
#include "VM/Operations.h"
#include "VM/Values.h"

namespace Tessel3D::Squirrel
{

namespace
{

// The member whose attributes member names: NO_MEMBER for null, which names the
// class itself; false with the index error for an unknown member.
bool FindAttributed(CThread& thread, const CClass& cls, const SValue& member, int32_t& index)
{
    // A null member selects the class's own attributes. For example, null gives NO_MEMBER and
    // true, while an unknown name gives false after throwing.
    index = member.IsNull() ? CClass::NO_MEMBER : cls.FindMember(member);
    return member.IsNull() || index != CClass::NO_MEMBER || MissingIndex(thread, member);
}

const SValue& AttributesOf(const CClass& cls, int32_t index)
{
    return index == CClass::NO_MEMBER ? cls.Attributes() : cls.Member(size_t(index)).m_Attributes;
}

const CClass& ClassOfContainer(const SValue& container)
{
    if (container.m_Tag == ETag::Instance)
        return static_cast<const CInstance*>(container.m_pObject)->Class();
    return *static_cast<const CClass*>(container.m_pObject);
}

} // namespace

bool SetTableDelegate(CThread& thread, CTable& table, const SValue& delegate)
{
    // Null clears the delegate.
    if (delegate.IsNull())
    {
        table.SetDelegate(thread.Machine(), nullptr);
        return true;
    }
    if (delegate.m_Tag != ETag::Table)
        return thread.ThrowText(u"the delegate must be a table or null");
    CTable* pDelegate = static_cast<CTable*>(delegate.m_pObject);
    // Walks the proposed chain. Finding the table itself would close a cycle, which the delegate
    // walks in OwnerOf and FindInDelegates would then follow without end.
    for (const CTable* pLink = pDelegate; pLink; pLink = pLink->Delegate())
        if (pLink == &table)
            return thread.ThrowText(u"the delegate chain would loop");
    table.SetDelegate(thread.Machine(), pDelegate);
    return true;
}

SValue TableDelegate(const CTable& table)
{
    return table.Delegate() ? MakeValue(table.Delegate()) : SValue();
}

bool MakeWeakRef(CThread& thread, const SValue& value, SValue& result)
{
    // A value that is not counted has no object to refer to weakly, so it is returned as it is.
    if (!value.IsCounted())
    {
        result = value;
        return true;
    }
    // A null result from CWeakRef::Of is reported as out of memory.
    CWeakRef* pWeakRef = CWeakRef::Of(thread.Machine(), value.m_pObject);
    if (!pWeakRef)
        return thread.ThrowText(u"out of memory");
    result = MakeValue(pWeakRef);
    return true;
}

SValue WeakRefTarget(const SValue& weakRef)
{
    return FetchedValue(weakRef);
}

bool CreateInstance(CThread& thread, CClass& cls, SValue& result)
{
    CInstance* pInstance = CInstance::New(thread.Machine(), cls);
    if (!pInstance)
        return thread.ThrowText(u"out of memory");
    result = MakeValue(pInstance);
    return true;
}

SValue ClassOf(const CInstance& instance)
{
    return MakeValue(&instance.Class());
}

SValue BaseOf(const CClass& cls)
{
    return cls.Base() ? MakeValue(cls.Base()) : SValue();
}

bool GetAttributes(CThread& thread, const CClass& cls, const SValue& member, SValue& result)
{
    int32_t index;
    if (!FindAttributed(thread, cls, member, index))
        return false;
    result = AttributesOf(cls, index);
    AddRef(result);
    return true;
}

bool SetAttributes(CThread& thread, CClass& cls, const SValue& member, const SValue& value, SValue& previous)
{
    int32_t index;
    if (!FindAttributed(thread, cls, member, index))
        return false;
    // The old attributes get a reference so that they survive being replaced just below.
    previous = AttributesOf(cls, index);
    AddRef(previous);
    if (index == CClass::NO_MEMBER)
        cls.SetAttributes(thread.Machine(), value);
    else
        cls.SetMemberAttributes(thread.Machine(), size_t(index), value);
    return true;
}

bool RawGetMember(CThread& thread, const SValue& container, const SValue& key, SValue& result)
{
    const CClass& cls = ClassOfContainer(container);
    int32_t index = cls.FindMember(key);
    if (index == CClass::NO_MEMBER)
        return MissingIndex(thread, key);
    const SMember& member = cls.Member(size_t(index));
    // A field reads from the instance only when the container is one; through the class, the
    // member's class-level value is read.
    bool bField = member.m_Kind == EMemberKind::Field && container.m_Tag == ETag::Instance;
    result = FetchedValue(bField ? static_cast<const CInstance*>(container.m_pObject)->Field(member.m_Field)
                                 : member.m_Value);
    AddRef(result);
    return true;
}

bool RawSetMember(CThread& thread, const SValue& container, const SValue& key, const SValue& value)
{
    // On a class a raw set adds the member when absent; on an instance it only replaces an
    // existing member.
    if (container.m_Tag == ETag::Class)
    {
        if (key.IsNull())
            return thread.ThrowText(u"null cannot be used as a key");
        CClass& cls = *static_cast<CClass*>(container.m_pObject);
        return RaiseMemberResult(thread, cls.SetMember(thread.Machine(), key, value, SValue(), false, false));
    }
    // SetSlot then applies SetMember's rules, so methods and statics still refuse the write.
    if (!RawHasMember(container, key))
        return MissingIndex(thread, key);
    return SetSlot(thread, container, key, value);
}

bool RawHasMember(const SValue& container, const SValue& key)
{
    return ClassOfContainer(container).FindMember(key) != CClass::NO_MEMBER;
}

bool InstanceHasTypeTag(const CInstance& instance, const void* pTypeTag)
{
    // A null tag matches any instance.
    return !pTypeTag || instance.HasTypeTag(pTypeTag);
}

} // namespace Tessel3D::Squirrel
