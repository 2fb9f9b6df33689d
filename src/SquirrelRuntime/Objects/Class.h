#pragma once
// Classes and their instances. A class keeps its members in declaration order:
// fields (one slot per instance, with the default every new instance starts
// from), methods and statics (shared, read from the class). A derived class
// starts as a copy of its base's members. The first instance locks the class:
// from then on only functions can be added.
//
// An instance has its class, its field values and, for native code, a user
// pointer with a release hook that runs once after the instance died.

#include "Objects/Collectable.h"
#include "Objects/Machine.h"
#include "Objects/MetamethodNames.h"

#include <array>
#include <vector>

namespace Tessel3D::Squirrel
{

class CTable;

enum class EMemberKind : uint8_t
{
    Field,
    Method,
    Static,
};

struct SMember
{
    SValue m_Key;
    SValue m_Value; // a field's default, a method, a static's value
    SValue m_Attributes;
    EMemberKind m_Kind;
    uint32_t m_Field; // for fields: the index of the instances' slot
};

enum class EMemberResult : uint8_t
{
    Done,
    Locked, // a new member that is not a function (static or not), after the first instance
    NullKey,
    OutOfMemory,
};

class CClass : public SCollectable
{
public:
    static constexpr int32_t NO_MEMBER = -1;

    // A class with the members, member attributes, type tag and release hook of pBase
    // (when there is one); the caller owns one reference. Null when the memory
    // limit refuses it.
    static CClass* New(CMachine& machine, CClass* pBase);
    static void Free(CMachine& machine, CClass* pClass);

    CClass* Base() const { return m_pBase; }
    bool IsLocked() const { return m_bLocked; }
    void Lock() { m_bLocked = true; }

    int32_t FindMember(const SValue& key) const;
    size_t MemberCount() const { return m_Members.size(); }
    const SMember& Member(size_t index) const { return m_Members[index]; }
    uint32_t FieldCount() const { return uint32_t(m_FieldMembers.size()); }
    const SValue& FieldDefault(uint32_t field) const { return m_Members[m_FieldMembers[field]].m_Value; }
    // The member named like the metamethod, or NO_MEMBER; kept current as members change.
    int32_t MetamethodMember(EMetamethod metamethod) const { return m_Metamethods[size_t(metamethod)]; }

    // Adds the member or changes the existing one. A function becomes a method,
    // anything else a field, or a static with bStatic; an existing member keeps
    // its kind, except that an unlocked class turns a method given a value that
    // is no function into a field. Attributes are replaced when bSetAttributes.
    EMemberResult SetMember(CMachine& machine, const SValue& key, const SValue& value, const SValue& attributes,
                            bool bStatic, bool bSetAttributes);
    // Changes an existing member's value only: a field's default, a static, a method.
    void SetMemberValue(CMachine& machine, size_t index, const SValue& value);
    void SetMemberAttributes(CMachine& machine, size_t index, const SValue& attributes);

    // The table from member keys to member numbers (for the collector, which visits
    // what the class holds).
    const CTable& MemberIndex() const { return *m_pIndex; }
    // Drops the members' keys, values and attributes and the class attributes,
    // keeping the base and the member index; the collector breaks cycles among
    // garbage with it.
    void ReleaseReferences(CMachine& machine);

    const SValue& Attributes() const { return m_Attributes; }
    void SetAttributes(CMachine& machine, const SValue& attributes) { machine.Assign(m_Attributes, attributes); }

    // For native code: a tag naming the native type, a pointer of its own, and the
    // release hook every instance created afterwards starts with.
    void* m_pTypeTag = nullptr;
    void* m_pUserPointer = nullptr;
    ReleaseHook m_pReleaseHook = nullptr;

private:
    CClass(CMachine& machine, CClass* pBase) : SCollectable(machine, ETag::Class), m_pBase(pBase)
    {
        m_Metamethods.fill(NO_MEMBER);
    }

    bool CopyMembersOf(CMachine& machine, const CClass& base);
    EMemberResult AddMember(CMachine& machine, const SValue& key, const SValue& value, const SValue& attributes,
                            EMemberKind kind);
    // A stored closure belongs to this class (for base), or a copy of it does.
    bool Own(CMachine& machine, SValue& value);
    void NoteMetamethod(const SValue& key, int32_t index);

    CClass* m_pBase;
    CTable* m_pIndex = nullptr; // key -> member number
    std::vector<SMember> m_Members;
    std::vector<uint32_t> m_FieldMembers; // field index -> member number
    SValue m_Attributes;
    std::array<int32_t, METAMETHOD_COUNT> m_Metamethods;
    bool m_bLocked = false;
};

class CInstance : public SCollectable
{
public:
    // An instance of the class with the class's field defaults, copied as they are;
    // it locks the class. The caller owns one reference. Null over the memory limit.
    static CInstance* New(CMachine& machine, CClass& cls);
    static void Free(CMachine& machine, CInstance* pInstance);
    // A new instance of the same class with the same field values, without the
    // user pointer and release hook.
    CInstance* Clone(CMachine& machine) const;

    CClass& Class() const { return *m_pClass; }
    uint32_t FieldCount() const { return uint32_t(m_Fields.size()); }
    const SValue& Field(uint32_t field) const { return m_Fields[field]; }
    void SetField(CMachine& machine, uint32_t field, const SValue& value) { machine.Assign(m_Fields[field], value); }
    // Drops the field values, keeping the class; the collector breaks cycles among
    // garbage with it.
    void ReleaseReferences(CMachine& machine);

    // True when the class or one of its bases is cls.
    bool IsInstanceOf(const CClass& cls) const;
    // True when the class or one of its bases carries typeTag.
    bool HasTypeTag(const void* pTypeTag) const;

    void* m_pUserPointer = nullptr;
    ReleaseHook m_pReleaseHook = nullptr;

private:
    CInstance(CMachine& machine, CClass* pClass) : SCollectable(machine, ETag::Instance), m_pClass(pClass) {}

    CClass* m_pClass;
    std::vector<SValue> m_Fields;
};

} // namespace Tessel3D::Squirrel
