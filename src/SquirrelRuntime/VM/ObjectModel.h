#pragma once
// What the default delegates and the native API need of delegation, classes,
// instances and weak references. Each function that can fail returns false with
// the error raised in the thread; results carry a reference the caller owns.

#include "Objects/Value.h"

namespace Tessel3D::Squirrel
{

class CClass;
class CInstance;
class CTable;
class CThread;

// table.setdelegate(d): d is a table or null; a chain that would lead back to
// the table is refused.
bool SetTableDelegate(CThread& thread, CTable& table, const SValue& delegate);
// table.getdelegate(): the delegate or null.
SValue TableDelegate(const CTable& table);

// x.weakref(): a weak reference to an object; null, bools, integers, floats and
// userpointers are passed by value and give themselves.
bool MakeWeakRef(CThread& thread, const SValue& value, SValue& result);
// weakref.ref(): the target, or null once it died.
SValue WeakRefTarget(const SValue& weakRef);

// class.instance(): an instance without running the constructor.
bool CreateInstance(CThread& thread, CClass& cls, SValue& result);
// instance.getclass(), class.getbase() (null without a base).
SValue ClassOf(const CInstance& instance);
SValue BaseOf(const CClass& cls);

// class.getattributes(member) and class.setattributes(member, value): a null
// member names the class itself; an unknown member is the index error. Setting
// gives the previous value.
bool GetAttributes(CThread& thread, const CClass& cls, const SValue& member, SValue& result);
bool SetAttributes(CThread& thread, CClass& cls, const SValue& member, const SValue& value, SValue& previous);

// rawget, rawset and rawin of classes and instances: their members, without
// metamethods. rawset on a class adds or changes the member with the class
// rules; on an instance it needs an existing member.
bool RawGetMember(CThread& thread, const SValue& container, const SValue& key, SValue& result);
bool RawSetMember(CThread& thread, const SValue& container, const SValue& key, const SValue& value);
bool RawHasMember(const SValue& container, const SValue& key);

// For native classes: true when the instance's class or one of its bases carries
// typeTag (any instance when typeTag is null).
bool InstanceHasTypeTag(const CInstance& instance, const void* pTypeTag);

} // namespace Tessel3D::Squirrel
