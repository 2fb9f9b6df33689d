/*
 * Implements get, set, new-slot, delete and membership on tables, arrays, strings, classes and
 * instances, plus the lookup of bare names that falls back to the running root table. Reads try
 * the plain lookup first, then the container's _get, then the type's default delegate. Writes try
 * existing slots or members before _set or _newslot. Deleting asks _delslot first. A key still
 * needed after a script call is held in a CHeldValue, because the call can move the stack it was
 * read from. A failure returns false with an error thrown on the thread.
 */
#include "Library/DefaultDelegates.h"
#include "Objects/Array.h"
#include "Objects/Class.h"
#include "Objects/Machine.h"
#include "Objects/String.h"
#include "Objects/Table.h"
#include "Objects/ThreadState.h"
#include "Objects/WeakRef.h"
#include "VM/Metamethods.h"
#include "VM/Operations.h"
#include "VM/Values.h"

#include <cmath>
#include <optional>

namespace Tessel3D::Squirrel
{

namespace
{

// Throws prefix, the key's text and suffix as one message, and returns ThrowText's result so
// callers can return it as their own.
bool MemberError(CThread& thread, std::u16string_view prefix, const SValue& key, std::u16string_view suffix)
{
    std::u16string message(prefix);
    AppendText(message, key);
    message += suffix;
    return thread.ThrowText(message);
}

// The table along the delegate chain that has the slot, or null; the slot goes
// to ppSlot when given, so that reading it needs no second search.
CTable* OwnerOf(CTable* pTable, const SValue& key, const SValue** ppSlot = nullptr)
{
    // Checks the table itself before each delegate in turn, so a slot in the table shadows the
    // same key further down the chain.
    for (; pTable; pTable = pTable->Delegate())
    {
        if (const SValue* pSlot = pTable->Get(key))
        {
            if (ppSlot)
                *ppSlot = pSlot;
            return pTable;
        }
    }
    return nullptr;
}

// This returns null for any other tag. AsClass and AsInstance do not check the tag, so callers
// must check it before using them.
CTable* AsTable(const SValue& value)
{
    return value.m_Tag == ETag::Table ? static_cast<CTable*>(value.m_pObject) : nullptr;
}

CClass* AsClass(const SValue& value)
{
    return static_cast<CClass*>(value.m_pObject);
}

CInstance* AsInstance(const SValue& value)
{
    return static_cast<CInstance*>(value.m_pObject);
}

// The element index a key names in a sequence of size elements, if any.
bool ElementIndex(const SValue& key, size_t size, size_t& index)
{
    // Only integers in [0, size) qualify. With size 3, keys 0, 1 and 2 pass, while -1, 3 and the
    // float 1.0 fail. The cast to uint64_t comes after the negative check, so it cannot wrap.
    if (key.m_Tag != ETag::Integer || key.m_Integer < 0 || uint64_t(key.m_Integer) >= size)
        return false;
    index = size_t(key.m_Integer);
    return true;
}

bool BadKey(CThread& thread, const SValue& key)
{
    // Returns true when the key is refused, after throwing. ThrowText reports failure as false,
    // hence the negation.
    if (key.IsNull())
        return !thread.ThrowText(u"null cannot be used as a key");
    if (key.m_Tag == ETag::Float && std::isnan(key.m_Float))
        return !thread.ThrowText(u"NaN cannot be used as a key");
    return false;
}

// A value fetched from a container slot, weak references read through.
void Fetch(const SValue& slot, SValue& result)
{
    // The added reference belongs to the caller, who must release it.
    result = FetchedValue(slot);
    AddRef(result);
}

// A class member's value as the instance (or, without one, the class) sees it.
void FetchMember(const CClass& cls, const CInstance* pInstance, int32_t index, SValue& result)
{
    const SMember& member = cls.Member(size_t(index));
    // Only fields read through an instance come from per-instance storage. Methods, statics, and
    // fields read through the class come from the member's class-level value.
    if (member.m_Kind == EMemberKind::Field && pInstance)
        Fetch(pInstance->Field(member.m_Field), result);
    else
        Fetch(member.m_Value, result);
}

// The lookup without metamethods: slots, delegate chains, members and elements.
bool LookUp(const SValue& container, const SValue& key, SValue& result)
{
    size_t index;
    switch (container.m_Tag)
    {
    case ETag::Table:
        // OwnerOf returns the slot pointer, so the delegate chain is searched only once.
        if (const SValue* pSlot = nullptr; OwnerOf(AsTable(container), key, &pSlot))
        {
            Fetch(*pSlot, result);
            return true;
        }
        return false;
    case ETag::Array:
    {
        const CArray& array = *static_cast<const CArray*>(container.m_pObject);
        if (!ElementIndex(key, array.Size(), index))
            return false;
        Fetch(array.At(index), result);
        return true;
    }
    case ETag::String:
    {
        std::u16string_view units = static_cast<const CString*>(container.m_pObject)->Units();
        if (!ElementIndex(key, units.size(), index))
            return false;
        // A string element is its UTF-16 code unit as an integer, so index 0 of u"A" gives 65.
        // Integers need no AddRef.
        result = SValue::FromInteger(units[index]);
        return true;
    }
    case ETag::Class:
    case ETag::Instance:
    {
        // A class container has no instance, so fields read this way give their class-level value.
        const CInstance* pInstance = container.m_Tag == ETag::Instance ? AsInstance(container) : nullptr;
        const CClass& cls = pInstance ? pInstance->Class() : *AsClass(container);
        int32_t member = cls.FindMember(key);
        if (member == CClass::NO_MEMBER)
            return false;
        FetchMember(cls, pInstance, member, result);
        return true;
    }
    default:
        return false;
    }
}

// _get or _set: Done, Failed, or Absent also when it threw null ("no such slot").
EMetaCall TrySlotMetamethod(CThread& thread, const SValue& container, EMetamethod metamethod,
                            std::span<const SValue> arguments, SValue& result)
{
    // Counts the _get or _set calls in progress on the thread. The count is lowered whether the
    // call succeeds or fails.
    ++thread.m_SlotMetamethodCalls;
    EMetaCall call = TryMetamethod(thread, container, metamethod, arguments, result);
    --thread.m_SlotMetamethodCalls;
    // Here a null throw means "no such slot". It becomes Absent, so callers fall back as if no
    // metamethod existed.
    if (call == EMetaCall::Failed && ThrewNull(thread))
        return EMetaCall::Absent;
    return call;
}

bool SetMember(CThread& thread, CInstance& instance, const SValue& key, const SValue& value)
{
    const CClass& cls = instance.Class();
    int32_t index = cls.FindMember(key);
    if (index == CClass::NO_MEMBER)
        return false;
    const SMember& member = cls.Member(size_t(index));
    // Only fields can be written through an instance; methods and statics throw with the key
    // named.
    if (member.m_Kind == EMemberKind::Method)
        return MemberError(thread, u"cannot set the method '", key, u"' of an instance");
    if (member.m_Kind == EMemberKind::Static)
        return MemberError(thread, u"cannot set the static member '", key, u"' of an instance");
    instance.SetField(thread.Machine(), member.m_Field, value);
    return true;
}

// Asks the container's _get for the key: true or false when it answered (or
// failed), nothing when it has none or threw null.
std::optional<bool> AskGetMetamethod(CThread& thread, const SValue& container, const SValue& key, SValue& result)
{
    // The key is passed as a one-element span.
    switch (TrySlotMetamethod(thread, container, EMetamethod::Get, {&key, 1}, result))
    {
    case EMetaCall::Done:
        return true;
    case EMetaCall::Failed:
        return false;
    case EMetaCall::Absent:
        break;
    }
    return std::nullopt;
}

} // namespace

bool MissingIndex(CThread& thread, const SValue& key)
{
    std::u16string message = u"the index '";
    AppendText(message, key);
    message += u"' does not exist";
    return thread.ThrowText(message);
}

bool GetSlot(CThread& thread, const SValue& container, const SValue& key, SValue& result)
{
    // LookUp runs no script code, so key cannot move yet and needs no holding.
    if (LookUp(container, key, result))
        return true;
    CHeldValue heldKey(thread.Machine(), key);
    if (std::optional<bool> answered = AskGetMetamethod(thread, container, key, result))
        return *answered;
    ELookUp method = LookUpDefaultDelegate(thread, container, *heldKey, result);
    // Found succeeds and Missing throws the index error. Any other outcome returns false without a
    // further error.
    return method == ELookUp::Found || (method == ELookUp::Missing && MissingIndex(thread, *heldKey));
}

bool SetSlot(CThread& thread, const SValue& container, const SValue& key, const SValue& value)
{
    CMachine& machine = thread.Machine();
    switch (container.m_Tag)
    {
    case ETag::Table:
    {
        // Null and NaN keys are refused before any search.
        if (BadKey(thread, key))
            return false;
        // A key found anywhere on the chain is written where it lives, so assigning an inherited
        // slot changes the delegate, not this table.
        if (CTable* pOwner = OwnerOf(AsTable(container), key))
            return pOwner->Set(machine, key, value);
        // A key absent from the chain goes to _set. SetSlot never adds slots to a table.
        break;
    }
    case ETag::Instance:
    {
        CInstance& instance = *AsInstance(container);
        // Known members go to SetMember, which refuses methods and statics. Unknown keys go to
        // _set.
        if (instance.Class().FindMember(key) != CClass::NO_MEMBER)
            return SetMember(thread, instance, key, value);
        break;
    }
    case ETag::Class:
    {
        CClass& cls = *AsClass(container);
        int32_t index = cls.FindMember(key);
        // Classes get no _set fallback, so an unknown key throws at once.
        if (index == CClass::NO_MEMBER)
            return MissingIndex(thread, key);
        cls.SetMemberValue(machine, size_t(index), value);
        return true;
    }
    case ETag::Array:
    {
        CArray& array = *static_cast<CArray*>(container.m_pObject);
        size_t index;
        if (!ElementIndex(key, array.Size(), index))
            return MissingIndex(thread, key);
        array.Set(machine, index, value);
        return true;
    }
    default:
        // Strings and all other types refuse assignment.
        return ThrowTypeError(thread, u"cannot set a slot of a", container);
    }
    // Reached only for a table or instance without the key.
    CHeldValue heldKey(machine, key);
    const SValue arguments[] = {key, value};
    SValue result;
    EMetaCall call = TrySlotMetamethod(thread, container, EMetamethod::Set, arguments, result);
    // The value _set returns is not used; its reference is dropped here.
    machine.Release(result);
    // If there is no _set, or it threw null, the index error is reported.
    if (call == EMetaCall::Absent)
        return MissingIndex(thread, *heldKey);
    return call == EMetaCall::Done;
}

bool NewSlot(CThread& thread, const SValue& container, const SValue& key, const SValue& value)
{
    CMachine& machine = thread.Machine();
    switch (container.m_Tag)
    {
    case ETag::Table:
    {
        if (BadKey(thread, key))
            return false;
        CTable& table = *AsTable(container);
        // When Set returns true the assignment is finished and _newslot is not called. Otherwise
        // _newslot gets the first chance before the slot is created.
        if (table.Set(machine, key, value))
            return true;
        const SValue arguments[] = {key, value};
        SValue result;
        EMetaCall call = TryMetamethod(thread, container, EMetamethod::NewSlot, arguments, result);
        machine.Release(result);
        if (call != EMetaCall::Absent)
            return call == EMetaCall::Done;
        // Any result other than Done from creating the slot is reported as out of memory.
        if (table.NewSlot(machine, key, value) != ESlotResult::Done)
            return thread.ThrowText(u"out of memory");
        return true;
    }
    case ETag::Class:
        if (BadKey(thread, key))
            return false;
        return RaiseMemberResult(thread, AsClass(container)->SetMember(machine, key, value, SValue(), false, false));
    case ETag::Instance:
        // An instance's member set is fixed, so new-slot on an existing member acts as a plain
        // set.
        if (AsInstance(container)->Class().FindMember(key) == CClass::NO_MEMBER)
            return thread.ThrowText(u"cannot add members to an instance");
        return SetSlot(thread, container, key, value);
    default:
        // Other types take SetSlot's path: arrays accept in-range indices and everything else
        // throws.
        return SetSlot(thread, container, key, value);
    }
}

bool DeleteSlot(CThread& thread, const SValue& container, const SValue& key, SValue& result)
{
    switch (container.m_Tag)
    {
    case ETag::Table:
    case ETag::Instance:
    {
        CHeldValue heldKey(thread.Machine(), key);
        // Here the metamethod runs before the plain operation. Only a table falls back to removing
        // the slot itself.
        EMetaCall call = TryMetamethod(thread, container, EMetamethod::DelSlot, {&key, 1}, result);
        if (call != EMetaCall::Absent)
            return call == EMetaCall::Done;
        if (container.m_Tag == ETag::Instance)
            return thread.ThrowText(u"cannot delete members of an instance");
        return AsTable(container)->Remove(thread.Machine(), *heldKey, result) || MissingIndex(thread, *heldKey);
    }
    default:
        return ThrowTypeError(thread, u"cannot delete from a", container);
    }
}

bool HasSlot(CThread& thread, const SValue& container, const SValue& key, bool& result)
{
    size_t index;
    switch (container.m_Tag)
    {
    case ETag::Table:
        // Membership covers the whole delegate chain but never calls metamethods.
        result = OwnerOf(AsTable(container), key) != nullptr;
        return true;
    case ETag::Array:
        // Arrays test only that the index is in range.
        result = ElementIndex(key, static_cast<const CArray*>(container.m_pObject)->Size(), index);
        return true;
    case ETag::Class:
        result = AsClass(container)->FindMember(key) != CClass::NO_MEMBER;
        return true;
    case ETag::Instance:
        result = AsInstance(container)->Class().FindMember(key) != CClass::NO_MEMBER;
        return true;
    default:
        return ThrowTypeError(thread, u"cannot test membership in a", container);
    }
}

// A bare name is resolved in this order: this's own lookup, this's default delegate, the root
// table's slots, then the root's _get.
bool GetName(CThread& thread, const SValue& thisValue, const SValue& name, SValue& result)
{
    if (LookUp(thisValue, name, result))
        return true;
    // A name means this.name, default delegate included, before the root table.
    if (ELookUp method = LookUpDefaultDelegate(thread, thisValue, name, result); method != ELookUp::Missing)
        return method == ELookUp::Found;
    // Without a running root table, a name not found on this is missing.
    CTable* pRoot = thread.RunningRoot();
    if (!pRoot)
        return MissingIndex(thread, name);
    if (LookUp(MakeValue(pRoot), name, result))
        return true;
    // The root table's _get answers the names it has no slot for (a host's globals).
    CHeldValue heldRoot(thread.Machine(), MakeValue(pRoot));
    CHeldValue heldName(thread.Machine(), name);
    // Same handling of _get as GetSlot: a null throw falls through to the index error, so the
    // root's _get can decline a name.
    if (std::optional<bool> answered = AskGetMetamethod(thread, *heldRoot, *heldName, result))
        return *answered;
    return MissingIndex(thread, *heldName);
}

// This is written to only when it already has the name, through its delegate chain or its class
// members; every other name goes to the root table.
bool SetName(CThread& thread, const SValue& thisValue, const SValue& name, const SValue& value)
{
    bool bThisHasIt = false;
    switch (thisValue.m_Tag)
    {
    case ETag::Table:
        bThisHasIt = OwnerOf(AsTable(thisValue), name) != nullptr;
        break;
    case ETag::Class:
        bThisHasIt = AsClass(thisValue)->FindMember(name) != CClass::NO_MEMBER;
        break;
    case ETag::Instance:
        bThisHasIt = AsInstance(thisValue)->Class().FindMember(name) != CClass::NO_MEMBER;
        break;
    default:
        break;
    }
    if (bThisHasIt)
        return SetSlot(thread, thisValue, name, value);
    CTable* pRoot = thread.RunningRoot();
    if (!pRoot)
        return MissingIndex(thread, name);
    // SetSlot on the root adds no slot: an unknown name ends in _set or in the index error.
    return SetSlot(thread, MakeValue(pRoot), name, value);
}

} // namespace Tessel3D::Squirrel
