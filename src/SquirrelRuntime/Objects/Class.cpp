/*
 * Builds and frees classes and their instances, and keeps a class's member list, key index, field
 * map and metamethod slots in step. New makes the key index and, for a derived class, replays the
 * base's members through AddMember, so member and field numbers match the base's. SetMember
 * handles every change: it passes a closure through Own so the class stores one it owns, then adds
 * a member, turns a method into a field, or replaces a value. An instance gets one slot per field,
 * filled from the class's field defaults, and creating it locks the class.
 */
#include "Objects/Class.h"

#include "Objects/Closure.h"
#include "Objects/String.h"
#include "Objects/Table.h"

#include <new>
#include <utility>

namespace Tessel3D::Squirrel
{

namespace
{

// Covers script and native closures. SetMember uses it to pick Method over Field and to decide
// what a locked class may still add.
bool IsFunction(const SValue& value)
{
    return value.m_Tag == ETag::Closure || value.m_Tag == ETag::NativeClosure;
}

} // namespace

CClass* CClass::New(CMachine& machine, CClass* pBase)
{
    void* pMemory = machine.Memory().Allocate(sizeof(CClass));
    if (!pMemory)
        return nullptr;
    // The base reference is taken before anything can fail, because Free releases m_pBase whenever
    // it is set; this keeps the count balanced on the failure path.
    if (pBase)
        ++pBase->m_RefCount;
    CClass* pClass = new (pMemory) CClass(machine, pBase);
    pClass->m_pIndex = CTable::New(machine);
    // When the index table or a copied member is refused, Free undoes the partial class: it
    // releases what AddMember referenced, gives back the member bytes and drops the index and the
    // base.
    if (!pClass->m_pIndex || (pBase && !pClass->CopyMembersOf(machine, *pBase)))
    {
        Free(machine, pClass);
        return nullptr;
    }
    return pClass;
}

// Members are replayed in order, so member number i and field number f mean the same member in
// both classes. Closures are stored as they are, still owned by the base. The class's own
// attributes are not copied.
bool CClass::CopyMembersOf(CMachine& machine, const CClass& base)
{
    for (const SMember& member : base.m_Members)
        if (AddMember(machine, member.m_Key, member.m_Value, member.m_Attributes, member.m_Kind) != EMemberResult::Done)
            return false;
    m_pTypeTag = base.m_pTypeTag;
    m_pReleaseHook = base.m_pReleaseHook;
    return true;
}

void CClass::ReleaseReferences(CMachine& machine)
{
    // Each value is exchanged for null before it is released, so a later call, such as Free after
    // the collector, releases nothing twice.
    for (SMember& member : m_Members)
    {
        // Methods that outlive their class must not be taken as its methods later.
        if (member.m_Value.m_Tag == ETag::Closure)
        {
            CClosure* pClosure = static_cast<CClosure*>(member.m_Value.m_pObject);
            // Only closures this class owns are disowned. A closure copied in from the base keeps
            // the base as its owner.
            if (pClosure->Owner() == this)
                pClosure->Disown();
        }
        machine.Release(std::exchange(member.m_Key, SValue()));
        machine.Release(std::exchange(member.m_Value, SValue()));
        machine.Release(std::exchange(member.m_Attributes, SValue()));
    }
    machine.Release(std::exchange(m_Attributes, SValue()));
}

void CClass::Free(CMachine& machine, CClass* pClass)
{
    pClass->ReleaseReferences(machine);
    // Gives back what AddMember and the method-to-field change took: one SMember per member plus
    // one uint32_t per field.
    machine.Memory().Give(pClass->m_Members.size() * sizeof(SMember) +
                          pClass->m_FieldMembers.size() * sizeof(uint32_t));
    if (pClass->m_pIndex)
        machine.Release(pClass->m_pIndex);
    if (pClass->m_pBase)
        machine.Release(pClass->m_pBase);
    pClass->~CClass();
    machine.Memory().Free(pClass, sizeof(CClass));
}

int32_t CClass::FindMember(const SValue& key) const
{
    // The index stores member numbers as integers; an absent key gives NO_MEMBER.
    const SValue* pNumber = m_pIndex->Get(key);
    return pNumber ? int32_t(pNumber->m_Integer) : NO_MEMBER;
}

EMemberResult CClass::SetMember(CMachine& machine, const SValue& key, const SValue& value, const SValue& attributes,
                                bool bStatic, bool bSetAttributes)
{
    if (key.IsNull())
        return EMemberResult::NullKey;
    // Own works on a referenced copy because it may swap the closure for one owned by this class.
    // The extra reference is dropped at the end, whatever the result.
    SValue stored = value;
    AddRef(stored);
    if (!Own(machine, stored))
        return EMemberResult::OutOfMemory;
    int32_t index = FindMember(key);
    // For example, bStatic always gives Static, a native closure gives Method, and the integer 5
    // gives Field.
    EMemberKind kind = bStatic ? EMemberKind::Static : IsFunction(stored) ? EMemberKind::Method : EMemberKind::Field;
    EMemberResult result = EMemberResult::Done;
    // An existing Field or Static keeps its kind even when given a function. Only a Method given a
    // non-function without bStatic goes down this path.
    if (index == NO_MEMBER || (m_Members[size_t(index)].m_Kind == EMemberKind::Method && kind == EMemberKind::Field))
    {
        // A new member, or a method turning into a field. Once there are instances,
        // only functions can be added.
        if (m_bLocked && !IsFunction(stored))
            result = EMemberResult::Locked;
        else if (index == NO_MEMBER)
            result = AddMember(machine, key, stored, bSetAttributes ? attributes : SValue(), kind);
        else
        {
            SMember& member = m_Members[size_t(index)];
            // The turned member already paid for its SMember; only the new entry in m_FieldMembers
            // is charged.
            if (!machine.Memory().Take(1, sizeof(uint32_t)))
                result = EMemberResult::OutOfMemory;
            else
            {
                // The class is unlocked here, so no instance exists yet, and every later instance
                // is sized to include this new slot.
                member.m_Kind = EMemberKind::Field;
                member.m_Field = uint32_t(m_FieldMembers.size());
                m_FieldMembers.push_back(uint32_t(index));
                SetMemberValue(machine, size_t(index), stored);
            }
        }
    }
    else
        SetMemberValue(machine, size_t(index), stored);
    // index was captured before any addition, so only existing members get attributes here; a new
    // member received them in AddMember.
    if (result == EMemberResult::Done && bSetAttributes && index != NO_MEMBER)
        SetMemberAttributes(machine, size_t(index), attributes);
    machine.Release(stored);
    return result;
}

EMemberResult CClass::AddMember(CMachine& machine, const SValue& key, const SValue& value, const SValue& attributes,
                                EMemberKind kind)
{
    // Memory is accounted before the index slot is made. If the slot is refused, the same bytes
    // are given back.
    size_t fieldBytes = kind == EMemberKind::Field ? sizeof(uint32_t) : 0;
    if (!machine.Memory().Take(1, sizeof(SMember) + fieldBytes))
        return EMemberResult::OutOfMemory;
    int32_t index = int32_t(m_Members.size());
    if (m_pIndex->NewSlot(machine, key, SValue::FromInteger(index)) != ESlotResult::Done)
    {
        machine.Memory().Give(sizeof(SMember) + fieldBytes);
        return EMemberResult::OutOfMemory;
    }
    // m_Field stays 0 for methods and statics.
    SMember member{key, value, attributes, kind, 0};
    // The member holds its own references to key, value and attributes; ReleaseReferences drops
    // them.
    AddRef(key);
    AddRef(value);
    AddRef(attributes);
    if (kind == EMemberKind::Field)
    {
        member.m_Field = uint32_t(m_FieldMembers.size());
        m_FieldMembers.push_back(uint32_t(index));
    }
    m_Members.push_back(member);
    // Metamethods are noted only on addition. A replaced value keeps its member number, so the
    // recorded slot stays valid.
    NoteMetamethod(key, index);
    return EMemberResult::Done;
}

void CClass::SetMemberValue(CMachine& machine, size_t index, const SValue& value)
{
    SValue& slot = m_Members[index].m_Value;
    // A replaced closure owned by this class is disowned first, so any holder that outlives the
    // replacement no longer counts it as this class's method.
    if (slot.m_Tag == ETag::Closure && static_cast<CClosure*>(slot.m_pObject)->Owner() == this)
        static_cast<CClosure*>(slot.m_pObject)->Disown();
    SValue stored = value;
    AddRef(stored);
    // The slot is assigned only when Own succeeds; the extra reference on stored is dropped either
    // way.
    if (Own(machine, stored))
        machine.Assign(slot, stored);
    machine.Release(stored);
}

void CClass::SetMemberAttributes(CMachine& machine, size_t index, const SValue& attributes)
{
    machine.Assign(m_Members[index].m_Attributes, attributes);
}

bool CClass::Own(CMachine& machine, SValue& value)
{
    // Only script closures carry an owner. Native closures and all other values are stored as
    // given.
    if (value.m_Tag != ETag::Closure)
        return true;
    CClosure* pClosure = static_cast<CClosure*>(value.m_pObject);
    if (pClosure->Owner() == this)
        return true;
    // Any non-null owner, including DISOWNED from a bound or orphaned method, leads to a copy.
    if (pClosure->Owner() != nullptr)
    {
        // Another class's method: this class gets a copy of its own.
        CClosure* pCopy = pClosure->Copy(machine);
        if (!pCopy)
            return false;
        machine.Release(value);
        // value now holds the single reference that Copy returned, in place of the released
        // original.
        value = MakeValue(pCopy);
        pClosure = pCopy;
    }
    // An unowned closure is claimed in place. SetOwner takes a reference to m_pBase, so the base
    // outlives this class while the closure lives.
    pClosure->SetOwner(machine, this, m_pBase);
    return true;
}

void CClass::NoteMetamethod(const SValue& key, int32_t index)
{
    if (key.m_Tag != ETag::String)
        return;
    std::u16string_view name = static_cast<const CString*>(key.m_pObject)->Units();
    // Every metamethod name is checked, and a match records the member number in that metamethod's
    // slot.
    for (size_t metamethod = 0; metamethod < METAMETHOD_COUNT; ++metamethod)
        if (METAMETHOD_NAMES[metamethod] == name)
            m_Metamethods[metamethod] = index;
}

CInstance* CInstance::New(CMachine& machine, CClass& cls)
{
    uint32_t fieldCount = cls.FieldCount();
    // The field slots are accounted before the object is allocated, and given back if the
    // allocation fails.
    if (!machine.Memory().Take(fieldCount, sizeof(SValue)))
        return nullptr;
    void* pMemory = machine.Memory().Allocate(sizeof(CInstance));
    if (!pMemory)
    {
        machine.Memory().Give(fieldCount * sizeof(SValue));
        return nullptr;
    }
    // The instance's class reference is released in Free.
    ++cls.m_RefCount;
    CInstance* pInstance = new (pMemory) CInstance(machine, &cls);
    pInstance->m_Fields.resize(fieldCount);
    for (uint32_t field = 0; field < fieldCount; ++field)
    {
        // Each default value is shared with the class, and the instance takes its own reference to
        // it.
        pInstance->m_Fields[field] = cls.FieldDefault(field);
        AddRef(pInstance->m_Fields[field]);
    }
    pInstance->m_pReleaseHook = cls.m_pReleaseHook;
    // Locking makes later SetMember calls refuse new fields that existing instances would have no
    // slot for.
    cls.Lock();
    return pInstance;
}

void CInstance::ReleaseReferences(CMachine& machine)
{
    for (SValue& value : m_Fields)
        machine.Release(std::exchange(value, SValue()));
}

void CInstance::Free(CMachine& machine, CInstance* pInstance)
{
    // The hook is queued with the user pointer, with its run left to the machine, before the
    // fields are released.
    if (pInstance->m_pReleaseHook)
        machine.QueueReleaseHook(pInstance->m_pReleaseHook, pInstance->m_pUserPointer, 0);
    pInstance->ReleaseReferences(machine);
    machine.Memory().Give(pInstance->m_Fields.size() * sizeof(SValue));
    machine.Release(pInstance->m_pClass);
    pInstance->~CInstance();
    machine.Memory().Free(pInstance, sizeof(CInstance));
}

CInstance* CInstance::Clone(CMachine& machine) const
{
    CInstance* pCopy = New(machine, *m_pClass);
    if (!pCopy)
        return nullptr;
    // SetField replaces the defaults that New put in.
    for (uint32_t field = 0; field < FieldCount(); ++field)
        pCopy->SetField(machine, field, m_Fields[field]);
    // New copied the class's hook; the clone gets none, and its user pointer stays null.
    pCopy->m_pReleaseHook = nullptr;
    return pCopy;
}

bool CInstance::IsInstanceOf(const CClass& cls) const
{
    // Walks from the instance's class up through Base(), so an instance of a derived class is also
    // an instance of each base.
    for (const CClass* pClass = m_pClass; pClass; pClass = pClass->Base())
        if (pClass == &cls)
            return true;
    return false;
}

bool CInstance::HasTypeTag(const void* pTypeTag) const
{
    // The tags are compared as pointers. A null pTypeTag matches the first class in the chain that
    // carries no tag.
    for (const CClass* pClass = m_pClass; pClass; pClass = pClass->Base())
        if (pClass->m_pTypeTag == pTypeTag)
            return true;
    return false;
}

} // namespace Tessel3D::Squirrel
